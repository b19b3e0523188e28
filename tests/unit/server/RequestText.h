#pragma once

#include "protocol/RequestValue.h"

#include <gtest/gtest.h>

#include <string>

/** A whole request parsed from its text, kept alive while its values are read. */
struct RequestText
{
    explicit RequestText (const std::string& text)
    {
        EXPECT_TRUE (document.parse (text)) << text;
    }

    RequestValue root() const  { return document.getRoot(); }

    RequestDocument document;
};
