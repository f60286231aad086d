/*
 * Writes a transformation chain as XML text and reads it back. ChainToXmlText writes one Transform
 * element for each translation, scaling or rotation item and raises on an item of any other kind.
 * ChainFromXmlText first parses the whole text into a TElement tree with TXmlReader, so a
 * malformed document raises before the chain is touched. It then clears and refills the chain
 * inside one BeginUpdate/EndUpdate block. Numbers go out through FormatShortest and come back
 * through StrToFloatInvariant.
 */
#include "transform/ChainXml.h"

#include "base/Error.h"
#include "base/NumberFormat.h"
#include "transform/Messages.h"
#include "transform/TransformData.h"
#include "transform/TransformItems.h"

#include <memory>
#include <vector>

// The chain's XML form without an XML library: the writer knows the one layout it writes, and
// the reader takes any well-formed document's elements and attributes (comments, processing
// instructions, character data and entity references included) and reports where it is not.

namespace orbis
{

namespace
{

// Replaces the four characters that would start markup or end a double-quoted value, so "a<b"
// becomes "a&lt;b"; the apostrophe stays as it is because the writer always quotes with '"'.
std::string Escaped(std::string_view aText)
{
    std::string result;
    for (const char c : aText)
        switch (c)
        {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '"':
            result += "&quot;";
            break;
        default:
            result += c;
        }
    return result;
}

struct TAttribute
{
    std::string Name;
    std::string Value;
};

// Each element owns its children through unique_ptr, so destroying the root frees the whole tree;
// only names, attributes and children are kept, and character data is dropped.
struct TElement
{
    std::string Name;
    std::vector<TAttribute> Attributes;
    std::vector<std::unique_ptr<TElement>> Children;

    // Linear search; the pointer points into Attributes and is null when the name is absent.
    // Element rejects repeated names, so at most one attribute can match.
    const std::string* Attribute(std::string_view aName) const
    {
        for (const TAttribute& attribute : Attributes)
            if (attribute.Name == aName)
                return &attribute.Value;
        return nullptr;
    }
};

// Single-pass recursive-descent reader over a view it does not own, so the text must outlive the
// reader; FPos is the byte offset that errors report.
class TXmlReader
{
public:
    explicit TXmlReader(std::string_view aText) : FText(aText) {}

    // Accepts only optional declarations, comments and space, one root element, and then only more
    // of the same; empty or blank text raises for a missing root.
    std::unique_ptr<TElement> Document()
    {
        std::unique_ptr<TElement> root;
        SkipMisc();
        if (AtEnd() || Peek() != '<')
            Fail("нет корневого элемента");
        root = Element();
        SkipMisc();
        if (!AtEnd())
            Fail("текст после корневого элемента");
        return root;
    }

private:
    [[noreturn]] void Fail(const char* aWhat) const
    {
        throw EError(std::string("Ошибка в XML трансформации: ") + aWhat + " (позиция " + std::to_string(FPos) + ")");
    }
    bool AtEnd() const { return FPos >= FText.size(); }
    // Has no bounds check; every caller tests AtEnd first.
    char Peek() const { return FText[FPos]; }
    // substr shortens the slice at the end of the text, so a prefix running past the end compares
    // unequal instead of reading out of range.
    bool StartsWith(std::string_view aPrefix) const { return FText.substr(FPos, aPrefix.size()) == aPrefix; }
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // Any byte other than white space or a markup delimiter counts, so names are not checked
    // against the XML name rules and non-ASCII bytes pass.
    static bool IsNameChar(char c)
    {
        return !IsSpace(c) && c != '<' && c != '>' && c != '/' && c != '=' && c != '"' && c != '\'' && c != '&' &&
               c != '?' && c != '!';
    }
    void SkipSpace()
    {
        while (!AtEnd() && IsSpace(Peek()))
            ++FPos;
    }
    // Moves just past the next occurrence of anEnd and raises when there is none.
    void SkipPast(std::string_view anEnd)
    {
        const std::size_t end = FText.find(anEnd, FPos);
        if (end == std::string_view::npos)
            Fail("незакрытая конструкция");
        FPos = end + anEnd.size();
    }
    /// Declarations, comments, processing instructions and white space between elements.
    void SkipMisc()
    {
        // Loops because such items can follow one another, and white space is skipped before each
        // test.
        for (;;)
        {
            SkipSpace();
            if (StartsWith("<?"))
                SkipPast("?>");
            else if (StartsWith("<!--"))
                SkipPast("-->");
            else if (StartsWith("<!DOCTYPE"))
                SkipPast(">");
            else
                return;
        }
    }
    // Raises when FPos is not on a name character, for example in "<>" or "< a".
    std::string Name()
    {
        const std::size_t start = FPos;
        while (!AtEnd() && IsNameChar(Peek()))
            ++FPos;
        if (FPos == start)
            Fail("ожидается имя");
        return std::string(FText.substr(start, FPos - start));
    }
    // Encodes the code point as UTF-8 in one to four bytes. Zero, values above 0x10FFFF and
    // surrogates raise. For example, 0x416 falls below 0x800 and gives the two bytes 0xD0 and
    // 0x96.
    void AppendCharacter(std::string& aText, unsigned long aCode)
    {
        if (aCode == 0 || aCode > 0x10FFFF || (aCode >= 0xD800 && aCode <= 0xDFFF))
            Fail("недопустимый символ");
        if (aCode < 0x80)
            aText += static_cast<char>(aCode);
        else if (aCode < 0x800)
        {
            aText += static_cast<char>(0xC0 | (aCode >> 6));
            aText += static_cast<char>(0x80 | (aCode & 0x3F));
        }
        else if (aCode < 0x10000)
        {
            aText += static_cast<char>(0xE0 | (aCode >> 12));
            aText += static_cast<char>(0x80 | ((aCode >> 6) & 0x3F));
            aText += static_cast<char>(0x80 | (aCode & 0x3F));
        }
        else
        {
            aText += static_cast<char>(0xF0 | (aCode >> 18));
            aText += static_cast<char>(0x80 | ((aCode >> 12) & 0x3F));
            aText += static_cast<char>(0x80 | ((aCode >> 6) & 0x3F));
            aText += static_cast<char>(0x80 | (aCode & 0x3F));
        }
    }
    // Reads up to aQuote and expands entity references; a '<' or the end of the text raises. It
    // leaves FPos on the quote, and the caller steps over it. Called with '<' for character data,
    // it stops at the next tag and serves only to check references.
    std::string Text(char aQuote)
    {
        std::string text;
        while (!AtEnd() && Peek() != aQuote)
        {
            const char c = Peek();
            if (c == '<')
                Fail("\"<\" в значении атрибута");
            if (c != '&')
            {
                text += c;
                ++FPos;
                continue;
            }
            // The reference runs to the next ';' anywhere further on, so "&amp" without ';' takes
            // in text up to a later ';' and raises as unknown.
            const std::size_t end = FText.find(';', FPos);
            if (end == std::string_view::npos)
                Fail("незакрытая ссылка на символ");
            const std::string_view entity = FText.substr(FPos + 1, end - FPos - 1);
            if (entity == "lt")
                text += '<';
            else if (entity == "gt")
                text += '>';
            else if (entity == "amp")
                text += '&';
            else if (entity == "quot")
                text += '"';
            else if (entity == "apos")
                text += '\'';
            else if (entity.size() > 1 && entity[0] == '#')
            {
                // "&#x41;" parses "41" in base 16 and "&#65;" parses "65" in base 10, both giving
                // 65. stoul raises on no digits or overflow, and that is turned into Fail.
                const bool hex = entity[1] == 'x';
                const std::string digits(entity.substr(hex ? 2 : 1));
                std::size_t used = 0;
                unsigned long code = 0;
                try
                {
                    code = std::stoul(digits, &used, hex ? 16 : 10);
                }
                catch (const std::exception&)
                {
                    Fail("неверная ссылка на символ");
                }
                // Rejects trailing characters that stoul did not consume, such as "&#12a;".
                if (used != digits.size() || digits.empty())
                    Fail("неверная ссылка на символ");
                AppendCharacter(text, code);
            }
            else
                Fail("неизвестная ссылка на символ");
            FPos = end + 1;
        }
        if (AtEnd())
            Fail("незакрытое значение");
        return text;
    }
    // Called with FPos on '<'; returns once FPos is past "/>" or past the matching end tag.
    std::unique_ptr<TElement> Element()
    {
        auto element = std::make_unique<TElement>();
        ++FPos; // '<'
        element->Name = Name();
        for (;;)
        {
            SkipSpace();
            if (AtEnd())
                Fail("незакрытый элемент");
            if (StartsWith("/>"))
            {
                FPos += 2;
                return element;
            }
            if (Peek() == '>')
            {
                ++FPos;
                break;
            }
            TAttribute attribute;
            attribute.Name = Name();
            SkipSpace();
            if (AtEnd() || Peek() != '=')
                Fail("ожидается \"=\"");
            ++FPos;
            SkipSpace();
            if (AtEnd() || (Peek() != '"' && Peek() != '\''))
                Fail("ожидается значение атрибута");
            const char quote = Peek();
            ++FPos;
            attribute.Value = Text(quote);
            // Steps over the closing quote that Text stopped on.
            ++FPos;
            for (const TAttribute& other : element->Attributes)
                if (other.Name == attribute.Name)
                    Fail("повторный атрибут");
            element->Attributes.push_back(std::move(attribute));
        }
        // Content: child elements; character data, comments and instructions are passed over.
        for (;;)
        {
            if (AtEnd())
                Fail("незакрытый элемент");
            // The end tag must repeat the start name exactly; white space is allowed before '>'.
            if (StartsWith("</"))
            {
                FPos += 2;
                if (Name() != element->Name)
                    Fail("закрывающий тег не совпадает");
                SkipSpace();
                if (AtEnd() || Peek() != '>')
                    Fail("ожидается \">\"");
                ++FPos;
                return element;
            }
            // Comments, CDATA and instructions are tested before the generic '<' so they are not
            // read as child elements; CDATA content is skipped unread.
            if (StartsWith("<!--"))
                SkipPast("-->");
            else if (StartsWith("<![CDATA["))
                SkipPast("]]>");
            else if (StartsWith("<?"))
                SkipPast("?>");
            else if (Peek() == '<')
                element->Children.push_back(Element());
            else if (Peek() == '&')
                Text('<');
            else
                ++FPos;
        }
    }

    std::string_view FText;
    std::size_t FPos = 0;
};

// An absent attribute gives 0.0, so `<Transform Type="Rotation" />` yields an angle of 0.
double XmlNumber(const TElement& anElement, const char* aName)
{
    const std::string* value = anElement.Attribute(aName);
    return value ? StrToFloatInvariant(*value) : 0.0;
}

// The leading space lets attributes be appended straight after the Type attribute.
std::string NumberAttribute(const char* aName, double aValue)
{
    return std::string(" ") + aName + "=\"" + Escaped(FormatShortest(aValue)) + "\"";
}

} // namespace

// Items are tested in the order translation, scaling, rotation, so a class derived from one of
// these is written as that kind. An empty chain gives the single line "<Transformation />".
std::string ChainToXmlText(const TTransformData& aChain)
{
    std::string items;
    for (int i = 0; i < aChain.Count(); ++i)
    {
        const TTransformItem& item = aChain[i];
        if (const auto* translation = dynamic_cast<const TTransformTranslationItem*>(&item))
            items += "  <Transform Type=\"Translation\"" + NumberAttribute("X", translation->X()) +
                     NumberAttribute("Y", translation->Y()) + " />\n";
        else if (const auto* scaling = dynamic_cast<const TTransformScalingItem*>(&item))
            items += "  <Transform Type=\"Scaling\"" + NumberAttribute("X", scaling->X()) +
                     NumberAttribute("Y", scaling->Y()) + " />\n";
        else if (const auto* rotation = dynamic_cast<const TTransformRotationItem*>(&item))
            items += "  <Transform Type=\"Rotation\"" + NumberAttribute("Angle", rotation->Angle()) + " />\n";
        else
            throw EError(std::string(messages::SaveToXmlUnknownItem) + item.ClassName() + "\"");
    }
    return items.empty() ? "<Transformation />\n" : "<Transformation>\n" + items + "</Transformation>\n";
}

// The root's name is not checked, and children with any name other than Transform are skipped.
void ChainFromXmlText(TTransformData& aChain, std::string_view aText)
{
    const std::unique_ptr<TElement> root = TXmlReader(aText).Document();
    aChain.BeginUpdate();
    try
    {
        // Runs only after parsing has succeeded. If a Type is missing or unknown, the load raises
        // partway, and only the items added before it remain in the chain.
        aChain.Clear();
        for (const auto& element : root->Children)
        {
            if (element->Name != "Transform")
                continue;
            const std::string* typeText = element->Attribute("Type");
            const std::string type = typeText ? *typeText : std::string();
            if (type == "Translation")
                aChain.Add(std::make_unique<TTransformTranslationItem>(XmlNumber(*element, "X"), XmlNumber(*element, "Y")));
            else if (type == "Scaling")
                aChain.Add(std::make_unique<TTransformScalingItem>(XmlNumber(*element, "X"), XmlNumber(*element, "Y")));
            else if (type == "Rotation")
                aChain.Add(std::make_unique<TTransformRotationItem>(XmlNumber(*element, "Angle")));
            else
                throw EError(std::string(messages::LoadFromXmlUnknownType) + type + "\"");
        }
    }
    catch (...)
    {
        // Balances BeginUpdate on every exception before rethrowing it, so the chain's update
        // count stays paired.
        aChain.EndUpdate();
        throw;
    }
    aChain.EndUpdate();
}

} // namespace orbis
