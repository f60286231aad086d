/*
 * Streams JSON text into one string. Every value method first calls Separate, which writes the
 * comma between siblings. FFirst keeps one flag per open container telling whether it still has no
 * element. Key sets FAfterKey so the value after its colon gets no comma. For example,
 * BeginObject().Key("a").Integer(1).Key("b").Null().EndObject() yields {"a":1,"b":null}.
 */
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbis
{

/// Builds one JSON document as UTF-8 text, adding the commas itself. Numbers are written as the
/// shortest text that reads back to the same double; non-finite numbers become null, since JSON
/// has no spelling for them.
class TJsonWriter
{
public:
    TJsonWriter& BeginObject() { return Open('{'); }
    TJsonWriter& EndObject() { return Close('}'); }
    TJsonWriter& BeginArray() { return Open('['); }
    TJsonWriter& EndArray() { return Close(']'); }

    /// The key of the next value inside an object.
    TJsonWriter& Key(std::string_view aKey)
    {
        Separate();
        AppendString(aKey);
        FText += ':';
        FAfterKey = true;
        return *this;
    }

    TJsonWriter& String(std::string_view aValue)
    {
        Separate();
        AppendString(aValue);
        return *this;
    }
    TJsonWriter& Number(double aValue)
    {
        Separate();
        AppendNumber(aValue);
        return *this;
    }
    TJsonWriter& Integer(std::int64_t aValue)
    {
        Separate();
        // std::to_string writes the exact 64-bit value, without the precision limit of Number's
        // double.
        FText += std::to_string(aValue);
        return *this;
    }
    TJsonWriter& Bool(bool aValue)
    {
        Separate();
        FText += aValue ? "true" : "false";
        return *this;
    }
    TJsonWriter& Null()
    {
        Separate();
        FText += "null";
        return *this;
    }

    const std::string& Text() const { return FText; }

    static std::string FormatNumber(double aValue)
    {
        std::string text;
        if (!std::isfinite(aValue))
            return "null";
        char buffer[64];
        // to_chars with no format gives the shortest round-trip text, in plain or exponent form:
        // 0.1 gives "0.1" and 1e21 gives "1e+21". 64 bytes hold the text of any double.
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, aValue);
        text.assign(buffer, end);
        return text;
    }

private:
    TJsonWriter& Open(char aBracket)
    {
        // A container is itself an element of its parent, so it takes a comma like any other
        // value.
        Separate();
        FText += aBracket;
        FFirst.push_back(true);
        return *this;
    }
    TJsonWriter& Close(char aBracket)
    {
        // There is no Separate here because a closing bracket never takes a comma. Popping the
        // flag returns to the parent's state.
        FText += aBracket;
        if (!FFirst.empty())
            FFirst.pop_back();
        return *this;
    }
    void Separate()
    {
        if (FAfterKey)
        {
            FAfterKey = false;
            return;
        }
        // The stack is empty at top level, so a lone value gets no comma.
        if (!FFirst.empty())
        {
            if (!FFirst.back())
                FText += ',';
            // After the first element the flag is false, so the next element gets a comma.
            FFirst.back() = false;
        }
    }
    void AppendNumber(double aValue) { FText += FormatNumber(aValue); }
    void AppendString(std::string_view aValue)
    {
        FText += '"';
        for (const char c : aValue)
        {
            switch (c)
            {
            case '"':
                FText += "\\\"";
                break;
            case '\\':
                FText += "\\\\";
                break;
            case '\n':
                FText += "\\n";
                break;
            case '\r':
                FText += "\\r";
                break;
            case '\t':
                FText += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20)
                {
                    static const char hex[] = "0123456789abcdef";
                    FText += "\\u00";
                    FText += hex[(c >> 4) & 0xF];
                    FText += hex[c & 0xF];
                }
                else
                    FText += c;
            }
        }
        FText += '"';
    }

    std::string FText;
    std::vector<bool> FFirst;
    bool FAfterKey = false;
};

} // namespace orbis
