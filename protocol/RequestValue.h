#pragma once

#include <rapidjson/fwd.h>

#include <cstddef>
#include <memory>
#include <string>

/** RapidJSON's heap allocator, except that a failed allocation throws std::bad_alloc instead of
    handing the parser a null pointer, so that a request too large for memory fails to parse. */
class RequestAllocator
{
public:
    static const bool kNeedFree = true;
    void* Malloc (std::size_t size);
    void* Realloc (void* originalPtr, std::size_t originalSize, std::size_t newSize);
    static void Free (void* ptr);
};

using RequestJsonValue = rapidjson::GenericValue<rapidjson::UTF8<char>, rapidjson::MemoryPoolAllocator<RequestAllocator>>;
using RequestJsonDocument = rapidjson::GenericDocument<rapidjson::UTF8<char>, rapidjson::MemoryPoolAllocator<RequestAllocator>, RequestAllocator>;

/** A read-only view of one value of a parsed request (a RapidJSON value underneath).

    It keeps the properties the request handling relies on:
    - a number written without fraction or exponent is an integer while it fits 32 bits; every
      other number is a double;
    - strings hold the decoded bytes and are NUL-terminated, so C-string comparisons end at the
      first NUL (an escaped \u0000 cuts them);
    - looking up a key that is not there, or looking up anything in a value that is not an object,
      yields null, so an absent parameter and a null one behave the same.

    A view is valid only while the RequestDocument it came from lives. */
class RequestValue
{
public:
    enum class Kind
    {
        integer,
        real,
        null,
        falseValue,
        trueValue,
        string,
        array,
        object
    };

    /** A null value. */
    RequestValue();
    explicit RequestValue (const RequestJsonValue&);

    Kind getKind() const;

    bool isInteger() const  { return getKind() == Kind::integer; }
    bool isDouble() const   { return getKind() == Kind::real; }
    bool isNumber() const   { return isInteger() || isDouble(); }
    bool isNull() const     { return getKind() == Kind::null; }
    bool isTrue() const     { return getKind() == Kind::trueValue; }
    bool isFalse() const    { return getKind() == Kind::falseValue; }
    bool isBool() const     { return isTrue() || isFalse(); }
    bool isString() const   { return getKind() == Kind::string; }
    bool isArray() const    { return getKind() == Kind::array; }
    bool isObject() const   { return getKind() == Kind::object; }

    /** The integer; 0 for every other kind. */
    int getInteger() const;

    /** The value of an integer or double; 0 for every other kind. */
    double getNumber() const;

    /** The string's bytes, NUL-terminated; "" for every other kind. */
    const char* getString() const;

    /** The number of decoded bytes of a string, embedded NULs included; 0 for other kinds. */
    std::size_t getStringLength() const;

    /** All decoded bytes of a string, embedded NULs included; empty for other kinds. */
    std::string toStdString() const;

    /** Elements of an array, members of an object, 0 for every other kind. */
    std::size_t size() const;

    /** An array's element, or null when out of range or not an array. */
    RequestValue operator[] (std::size_t index) const;
    RequestValue operator[] (int index) const  { return operator[] ((std::size_t) index); }

    /** An object's member by its exact key, or null. With duplicate keys the first one counts. */
    RequestValue operator[] (const char* key) const;

    /** Members of an object in the order the request wrote them. */
    std::string getMemberKey (std::size_t index) const;
    RequestValue getMemberValue (std::size_t index) const;

private:
    const RequestJsonValue* value;
};

/** A request text parsed into values. The parser is iterative, so nesting depth cannot overflow the
    stack; it refuses text that is not valid UTF-8, escapes that leave a lone surrogate, numbers
    beyond the range of a double, and requests beyond the nesting and value limits of
    RequestLimits. */
class RequestDocument
{
public:
    RequestDocument();
    ~RequestDocument();

    /** Parses the text. On failure returns false and keeps the parser's message (at most 127
        characters). A root that is neither an object nor an array parses, and is reported by
        the caller. */
    bool parse (const std::string& text);
    bool parse (const char* text, std::size_t size);

    const std::string& getErrorMessage() const  { return errorMessage; }

    RequestValue getRoot() const;

private:
    std::unique_ptr<RequestJsonDocument> document;
    std::string errorMessage;
};

//==============================================================================
/*  Value tests: each is false for a value of the wrong kind. */

/** An integer gives its value, a double its value, every other kind the fallback. */
double numberOr (const RequestValue&, double fallback);

bool equalsInt (const RequestValue&, int n);
bool equalsString (const RequestValue&, const char* s);
bool isLessThan (const RequestValue&, double x);
bool isAtMost (const RequestValue&, double x);
bool isGreaterThan (const RequestValue&, double x);
bool isAtLeast (const RequestValue&, double x);
