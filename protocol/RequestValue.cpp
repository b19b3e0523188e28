/*
 * Wraps a RapidJSON document whose allocator throws when memory runs out, and gives read-only
 * views of its values. RequestDocument owns the parse tree, and parse hands it to
 * parseCheckedRequest. On bad_alloc, parse swaps in an empty document. Each RequestValue is a
 * pointer into that tree or to one static null value. So every accessor answers a wrong kind or a
 * missing element with null, zero or an empty string, and never fails. The free tests at the end
 * compare numbers as doubles.
 */
#include "protocol/RequestValue.h"
#include "protocol/CheckedRequestParser.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <cstring>
#include <new>

void* RequestAllocator::Malloc (std::size_t size)
{
    // Zero bytes yield null without throwing; only a failed allocation of a real size throws, so
    // the parser never gets a null for memory it needs.
    if (size == 0)
        return nullptr;

    if (auto* block = std::malloc (size))
        return block;

    throw std::bad_alloc();
}

void* RequestAllocator::Realloc (void* originalPtr, std::size_t, std::size_t newSize)
{
    if (newSize == 0)
    {
        // Shrinking to zero frees the block here, since what realloc returns for a zero size is
        // implementation-defined.
        std::free (originalPtr);
        return nullptr;
    }

    if (auto* block = std::realloc (originalPtr, newSize))
        return block;

    throw std::bad_alloc();
}

void RequestAllocator::Free (void* ptr)
{
    std::free (ptr);
}

namespace
{
    const RequestJsonValue& nullValue()
    {
        // One shared null lets default views point at a valid value without owning anything; it
        // lives for the rest of the program.
        static const RequestJsonValue value;
        return value;
    }
}

RequestValue::RequestValue() : value (&nullValue()) {}
RequestValue::RequestValue (const RequestJsonValue& v) : value (&v) {}

RequestValue::Kind RequestValue::getKind() const
{
    switch (value->GetType())
    {
        case rapidjson::kNullType:   return Kind::null;
        case rapidjson::kFalseType:  return Kind::falseValue;
        case rapidjson::kTrueType:   return Kind::trueValue;
        case rapidjson::kObjectType: return Kind::object;
        case rapidjson::kArrayType:  return Kind::array;
        case rapidjson::kStringType: return Kind::string;
        // An integer is a number RapidJSON holds as int and not as double: 3 is integer, while
        // 3.0, 3e0 and 3000000000 (beyond int) are real.
        case rapidjson::kNumberType: return (value->IsInt() && ! value->IsDouble()) ? Kind::integer : Kind::real;
    }

    return Kind::null;
}

int RequestValue::getInteger() const
{
    return isInteger() ? value->GetInt() : 0;
}

double RequestValue::getNumber() const
{
    if (isInteger())
        return (double) value->GetInt();

    // A number past 32 bits, such as 3000000000, is not an integer here and reaches GetDouble,
    // which converts it.
    return value->IsNumber() ? value->GetDouble() : 0.0;
}

const char* RequestValue::getString() const
{
    return value->IsString() ? value->GetString() : "";
}

std::size_t RequestValue::getStringLength() const
{
    return value->IsString() ? (std::size_t) value->GetStringLength() : 0;
}

std::string RequestValue::toStdString() const
{
    return std::string (getString(), getStringLength());
}

std::size_t RequestValue::size() const
{
    if (value->IsArray())
        return value->Size();

    if (value->IsObject())
        return value->MemberCount();

    return 0;
}

RequestValue RequestValue::operator[] (std::size_t index) const
{
    if (value->IsArray() && index < value->Size())
        return RequestValue ((*value)[(rapidjson::SizeType) index]);

    return {};
}

RequestValue RequestValue::operator[] (const char* key) const
{
    // A null key gives null instead of reaching strlen.
    if (! value->IsObject() || key == nullptr)
        return {};

    auto keyLength = std::strlen (key);

    // Linear search comparing length first, then bytes, so a member name with an embedded NUL
    // never matches a shorter key, and the first of duplicate keys wins.
    for (auto m = value->MemberBegin(); m != value->MemberEnd(); ++m)
        if (m->name.GetStringLength() == keyLength && std::memcmp (m->name.GetString(), key, keyLength) == 0)
            return RequestValue (m->value);

    return {};
}

std::string RequestValue::getMemberKey (std::size_t index) const
{
    if (! value->IsObject() || index >= value->MemberCount())
        return {};

    // Members keep the order the request wrote them in, so index i is the i-th written member.
    auto& name = (value->MemberBegin() + (rapidjson::SizeType) index)->name;
    return std::string (name.GetString(), name.GetStringLength());
}

RequestValue RequestValue::getMemberValue (std::size_t index) const
{
    if (! value->IsObject() || index >= value->MemberCount())
        return {};

    return RequestValue ((value->MemberBegin() + (rapidjson::SizeType) index)->value);
}

//==============================================================================
RequestDocument::RequestDocument() : document (std::make_unique<RequestJsonDocument>()) {}
RequestDocument::~RequestDocument() = default;

bool RequestDocument::parse (const std::string& text)
{
    return parse (text.data(), text.size());
}

bool RequestDocument::parse (const char* text, std::size_t size)
{
    try
    {
        return parseCheckedRequest (*document, text, size, errorMessage);
    }
    catch (const std::bad_alloc&)
    {
        // The half-built document is given up whole; its pool frees what it holds.
        document = std::make_unique<RequestJsonDocument>();
        errorMessage = "out of memory";
        return false;
    }
}

RequestValue RequestDocument::getRoot() const
{
    return RequestValue (*document);
}

//==============================================================================
double numberOr (const RequestValue& v, double fallback)
{
    return v.isNumber() ? v.getNumber() : fallback;
}

bool equalsInt (const RequestValue& v, int n)
{
    // Compared as doubles, so 2.0 equals 2 although its kind is real.
    return v.isNumber() && v.getNumber() == (double) n;
}

bool equalsString (const RequestValue& v, const char* s)
{
    return v.isString() && s != nullptr && std::strcmp (v.getString(), s) == 0;
}

bool isLessThan (const RequestValue& v, double x)     { return v.isNumber() && v.getNumber() < x; }
bool isAtMost (const RequestValue& v, double x)       { return v.isNumber() && v.getNumber() <= x; }
bool isGreaterThan (const RequestValue& v, double x)  { return v.isNumber() && v.getNumber() > x; }
bool isAtLeast (const RequestValue& v, double x)      { return v.isNumber() && v.getNumber() >= x; }
