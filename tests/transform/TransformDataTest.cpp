/*
 * Exercises TTransformData, an ordered chain of transform items. It covers the chain's three
 * stored forms: stream text such as "<T(10 20)R(0.5)>", one line per item, and pugixml nodes. It
 * also covers error reporting, change notifications and the ownership of copied items. The fixture
 * sets '.' as the separator so expected texts are stable. Tests that switch separators show that
 * numbers are written with the current separator and read back under either. CountingChain hands
 * out a chain whose callback increments FNotifications. Each test zeroes that counter just before
 * the change it measures.
 */
#include "transform/TransformData.h"

#include "base/InternalError.h"
#include "base/NumberFormat.h"
#include "transform/TransformItems.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <numbers>
#include <sstream>

namespace orbis
{
namespace
{

// Every test starts with '.' as the user's decimal separator and leaves the setting as it found it.
class TransformDataTest : public ::testing::Test
{
protected:
    void SetUp() override { SetDecimalSeparator('.'); }
    void TearDown() override { ResetDecimalSeparator(); }

    // A chain that counts its notifications in FNotifications.
    TTransformData CountingChain()
    {
        // The lambda captures this, so the returned chain must not outlive the fixture.
        return TTransformData([this](TTransformData&) { ++FNotifications; });
    }

    int FNotifications = 0;
};

// Returns what() of a TError. Any other std::exception gets the prefix "wrong exception: ", so a
// wrong type fails the string comparison visibly. TError is caught first so it is never taken by
// the broader handler.
template <class TError, class TBody> std::string MessageOf(TBody&& aBody)
{
    try
    {
        aBody();
    }
    catch (const TError& e)
    {
        return e.what();
    }
    catch (const std::exception& e)
    {
        return std::string("wrong exception: ") + e.what();
    }
    return "no exception";
}

void AddTranslationThenRotation(TTransformData& aChain, double aDx, double aDy, double anAngle)
{
    aChain.Add(std::make_unique<TTransformTranslationItem>(aDx, aDy));
    aChain.Add(std::make_unique<TTransformRotationItem>(anAngle));
}

TEST_F(TransformDataTest, EmptyChainIsTheIdentityAndStoresAsTwoBytes)
{
    TTransformData chain;
    const TCoordSpace space = chain.GetCoordSpace();
    EXPECT_EQ(space.Matrix.A11, 1.0L);
    EXPECT_EQ(space.Matrix.Dx, 0.0L);
    EXPECT_EQ(chain.SaveToStreamText(), "<>");
    chain.Add(std::make_unique<TTransformScalingItem>());
    // Loading replaces the chain's contents, so the scaling added just before is gone.
    chain.LoadFromStreamText("<>");
    EXPECT_EQ(chain.Count(), 0);
}

TEST_F(TransformDataTest, FirstItemActsFirst)
{
    TTransformData chain;
    AddTranslationThenRotation(chain, 10, 20, std::numbers::pi / 2);
    const TDPoint p = TransformPoint(chain.GetCoordSpace(), TDPoint{1, 0});
    EXPECT_NEAR(p.X, -20, 1e-14);
    EXPECT_NEAR(p.Y, 11, 1e-14);

    TTransformData reversed;
    reversed.Add(std::make_unique<TTransformRotationItem>(std::numbers::pi / 2));
    reversed.Add(std::make_unique<TTransformTranslationItem>(10, 20));
    const TDPoint q = TransformPoint(reversed.GetCoordSpace(), TDPoint{1, 0});
    EXPECT_NEAR(q.X, 10, 1e-14);
    EXPECT_NEAR(q.Y, 21, 1e-14);
}

TEST_F(TransformDataTest, StreamFormIsCodesAndValueTexts)
{
    TTransformData chain;
    AddTranslationThenRotation(chain, 10, 20, 0.5);
    const std::string bytes = chain.SaveToStreamText();
    EXPECT_EQ(bytes, "<T(10 20)R(0.5)>");
    // The stream form is exactly its text: 16 characters, with no length prefix or terminator.
    EXPECT_EQ(bytes.size(), 16u);

    TTransformData all;
    all.Add(std::make_unique<TTransformScalingItem>(2, -0.5));
    all.Add(std::make_unique<TTransformShearItem>(1e20, -1.5e-7));
    // Very large and very small values take the exponent form with a three-digit exponent. For
    // example, 1e20 is written "1E020" and -1.5e-7 is written "-1.5E-007".
    EXPECT_EQ(all.SaveToStreamText(), "<S(2 -0.5)Shear(1E020 -1.5E-007)>");

    std::istringstream stream("<T(1 2)>rest");
    TTransformData loaded;
    loaded.LoadFromStream(stream);
    std::string rest;
    stream >> rest;
    // LoadFromStream consumes the input up to and including '>', so whatever follows stays
    // readable.
    EXPECT_EQ(rest, "rest"); // the stream stops just after ">"
}

TEST_F(TransformDataTest, ChainsWrittenUnderOneSeparatorReadBackUnderTheOther)
{
    TTransformData chain;
    chain.Add(std::make_unique<TTransformTranslationItem>(1.5, -2.25e-7));
    chain.Add(std::make_unique<TTransformScalingItem>(0.1, 1e20));
    chain.Add(std::make_unique<TTransformRotationItem>(-0.75));
    chain.Add(std::make_unique<TTransformShearItem>(0.001, 12345.678));

    // Each pass writes under one separator and reads under the other. All values must come back
    // exactly equal, so both readers accept '.' and ','.
    for (const auto& [writeSeparator, readSeparator] : {std::pair{',', '.'}, {'.', ','}})
    {
        SetDecimalSeparator(writeSeparator);
        const std::string bytes = chain.SaveToStreamText();
        std::vector<std::string> strings;
        chain.SaveToStrings(strings);
        if (writeSeparator == ',')
        {
            EXPECT_EQ(bytes, "<T(1,5 -2,25E-007)S(0,1 1E020)R(-0,75)Shear(0,001 12345,678)>");
        }

        SetDecimalSeparator(readSeparator);
        TTransformData fromStream, fromStrings;
        fromStream.LoadFromStreamText(bytes);
        fromStrings.LoadFromStrings(strings);
        for (const TTransformData* copy : {&fromStream, &fromStrings})
        {
            ASSERT_EQ(copy->Count(), 4);
            const auto& t = dynamic_cast<const TTransformTranslationItem&>(copy->GetItem(0));
            const auto& s = dynamic_cast<const TTransformScalingItem&>(copy->GetItem(1));
            const auto& r = dynamic_cast<const TTransformRotationItem&>(copy->GetItem(2));
            const auto& h = dynamic_cast<const TTransformShearItem&>(copy->GetItem(3));
            EXPECT_EQ(t.X(), 1.5);
            EXPECT_EQ(t.Y(), -2.25e-7);
            EXPECT_EQ(s.X(), 0.1);
            EXPECT_EQ(s.Y(), 1e20);
            EXPECT_EQ(r.Angle(), -0.75);
            EXPECT_EQ(h.X(), 0.001);
            EXPECT_EQ(h.Y(), 12345.678);
        }
    }
}

TEST_F(TransformDataTest, StreamLoadFailsClearlyAndNeverReadsPastTheEnd)
{
    struct TCase
    {
        const char* Bytes;
        const char* Message;
        int ItemsKept;
    };
    // ItemsKept counts the items parsed completely before the failure. "<T(1 2)" reads T and then
    // runs out before '>', so 1 item is kept. "<T(7)>" fails inside its own values, so 0 are kept.
    // The scaling added beforehand never survives, so a load clears the chain before parsing.
    const TCase cases[] = {
        {"T(1 2)>", "Ошибка при считывании трансформации. Ожидается \"<\"", 0},
        {"", "Stream read error", 0},
        {"<", "Stream read error", 0},
        {"<T", "Stream read error", 0},
        {"<T(1 2", "Stream read error", 0},
        {"<T(1 2)", "Stream read error", 1},
        {"<X(1)>", "Внутренняя ошибка: Ошибка конвертации (CreateTransformItemByType)", 0},
        {"<T(1 2)R(x)>", "'x' is not a valid floating point value", 1},
        {"<T(7)>", "'' is not a valid floating point value", 0},
    };
    for (const TCase& c : cases)
    {
        FNotifications = 0;
        TTransformData chain = CountingChain();
        chain.Add(std::make_unique<TTransformScalingItem>());
        // The count is zeroed again after Add, so only the load is measured.
        FNotifications = 0;
        EXPECT_EQ(MessageOf<EError>([&] { chain.LoadFromStreamText(c.Bytes); }), c.Message) << c.Bytes;
        EXPECT_EQ(chain.Count(), c.ItemsKept) << c.Bytes;
        EXPECT_EQ(FNotifications, 1) << "the load's one notification is delivered before its error: "
                                     << c.Bytes;
    }
    TTransformData chain;
    // Each kind of fault raises its own class: a truncated stream, an unknown code and a bad
    // number.
    EXPECT_THROW(chain.LoadFromStreamText("<T(1 2)"), EReadError);
    EXPECT_THROW(chain.LoadFromStreamText("<X(1)>"), EInternal);
    EXPECT_THROW(chain.LoadFromStreamText("<R(x)>"), EConvertError);
}

TEST_F(TransformDataTest, StringsFormSkipsLinesWithoutBracketsAndRefusesUnknownCodes)
{
    TTransformData chain;
    AddTranslationThenRotation(chain, 10, 20, 0.5);
    std::vector<std::string> lines{"old line"};
    chain.SaveToStrings(lines);
    // SaveToStrings replaces the vector's contents, dropping "old line". It writes one item per
    // line without the angle brackets.
    EXPECT_EQ(lines, (std::vector<std::string>{"T(10 20)", "R(0.5)"}));

    TTransformData loaded;
    // Lines lacking '(' or ')' are skipped, so "", "T 1 2" and "T(1 2" leave only the rotation.
    loaded.LoadFromStrings({"", "T 1 2", "T(1 2", "R(0.5)"});
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(dynamic_cast<const TTransformRotationItem&>(loaded.GetItem(0)).Angle(), 0.5);

    // The code is the text before '(' taken as it stands, so the leading space makes " T" an
    // unknown code.
    EXPECT_EQ(MessageOf<EInternal>([&] { loaded.LoadFromStrings({" T(1 2)"}); }),
              "Внутренняя ошибка: Ошибка конвертации (CreateTransformItemByType)");
    EXPECT_EQ(MessageOf<EConvertError>([&] { loaded.LoadFromStrings({"R()"}); }),
              "'' is not a valid floating point value");
    EXPECT_EQ(MessageOf<EConvertError>(
                  [&] {
                      // The first line loads even though text follows its ')'. In "T(1 2 3)", X
                      // takes "1" and Y takes the rest, "2 3", which fails to convert.
                      loaded.LoadFromStrings({"S(1 2)x)", "T(1 2 3)"});
                  }),
              "'2 3' is not a valid floating point value");
    EXPECT_EQ(loaded.Count(), 1) << "the scaling read before the fault stays";
}

TEST_F(TransformDataTest, ValueTextsSetTheItems)
{
    TTransformTranslationItem translation;
    // ',' is accepted here although the fixture's separator is '.'.
    translation.SetAsString("1,5 2,5");
    EXPECT_EQ(translation.X(), 1.5);
    EXPECT_EQ(translation.Y(), 2.5);
    EXPECT_THROW(translation.SetAsString("7"), EConvertError);
    EXPECT_EQ(translation.X(), 1.5);
    // "7" has no Y and fails before anything is stored. "5 x" fails only at Y.
    EXPECT_THROW(translation.SetAsString("5 x"), EConvertError);
    EXPECT_EQ(translation.X(), 5) << "X is stored before Y is read";
    EXPECT_EQ(translation.Y(), 2.5);

    TTransformShearItem shear;
    // A shear parses both values before storing either, unlike a translation.
    EXPECT_THROW(shear.SetAsString("5 x"), EConvertError);
    EXPECT_EQ(shear.X(), 0) << "a shear stores nothing on failure";

    TTransformRotationItem rotation;
    rotation.SetAsString("0,5");
    EXPECT_EQ(rotation.Angle(), 0.5);
    EXPECT_EQ(rotation.GetAsString(), "0.5");
}

TEST_F(TransformDataTest, TypeCodesAreExactAndScalingStartsAtOne)
{
    for (const char* code : {"T", "S", "R", "Shear"})
        EXPECT_EQ(TransformItemTypeToString(*CreateTransformItemByType(code)), code);
    const auto scaling = CreateTransformItemByType("S");
    // A new scaling starts at factor 1 on both axes, while a new shear starts at 0.
    EXPECT_EQ(scaling->GetAsString(), "1 1");
    // Matching is exact and case-sensitive. Lower case, a trailing space, the empty code and a
    // doubled code all raise EInternal.
    for (const char* code : {"t", "Shear ", "", "TT"})
        EXPECT_THROW(CreateTransformItemByType(code), EInternal) << code;

    // An item type outside the four known codes: TransformItemTypeToString has no code for it.
    class TForeignItem : public TTransformItem
    {
    public:
        std::unique_ptr<TTransformItem> CreateCopy() const override
        {
            return std::make_unique<TForeignItem>();
        }
        void AddTo(TCoordSpace&) const override {}
        std::string GetCaption() const override { return {}; }
        std::string GetAsString() const override { return {}; }
        void SetAsString(std::string_view) override {}
        const char* ClassName() const override { return "TForeignItem"; }
    };
    EXPECT_EQ(MessageOf<EInternal>([] { TransformItemTypeToString(TForeignItem()); }),
              "Внутренняя ошибка: Ошибка конвертации (TransformItemTypeToString)");
}

TEST_F(TransformDataTest, CaptionsUseTheUsersSeparator)
{
    TTransformData chain;
    AddTranslationThenRotation(chain, 10, 20, std::numbers::pi / 2);
    chain.Add(std::make_unique<TTransformScalingItem>(2, 0.5));
    chain.Add(std::make_unique<TTransformShearItem>(0.125, -1));
    // Lengths and factors show two decimals, so 0.125 becomes "0.13". The angle is shown in
    // degrees, so pi/2 becomes 90°.
    EXPECT_EQ(chain.GetItem(0).GetCaption(), "Смещение: по X = 10.00; по Y = 20.00");
    EXPECT_EQ(chain.GetItem(1).GetCaption(), "Поворот: Угол = 90°");
    EXPECT_EQ(chain.GetItem(2).GetCaption(), "Увел./Сжатие: по X = 2.00; по Y = 0.50");
    EXPECT_EQ(chain.GetItem(3).GetCaption(), "Сдвиг: по X = 0.13; по Y = -1.00");
    SetDecimalSeparator(',');
    // The separator is read each time a caption is built, not when the item is created.
    EXPECT_EQ(chain.GetItem(0).GetCaption(), "Смещение: по X = 10,00; по Y = 20,00");
}

TEST_F(TransformDataTest, XmlFormRoundTripsAndRefusesShears)
{
    TTransformData chain;
    AddTranslationThenRotation(chain, 10, -0.1, 1.5707963267948966);
    chain.Add(std::make_unique<TTransformScalingItem>(2, 1e-300));

    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Root");
    // The root is prefilled with a stale Transform element, an unrelated element and a processing
    // instruction named Transform. This shows which children SaveToXML replaces.
    root.append_child("Transform").append_attribute("Type").set_value("Stale");
    root.append_child("Other");
    root.append_child(pugi::node_pi).set_name("Transform"); // not an element: left alone
    chain.SaveToXML(root);
    std::vector<pugi::xml_node> elements;
    int instructions = 0;
    for (pugi::xml_node child : root.children("Transform"))
        if (child.type() == pugi::node_element)
            elements.push_back(child);
        else
            ++instructions;
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(instructions, 1);
    EXPECT_TRUE(root.child("Other")) << "only Transform elements are replaced";
    EXPECT_STREQ(elements[0].attribute("Type").value(), "Translation");
    EXPECT_STREQ(elements[0].attribute("Y").value(), "-0.1");

    // Loading under ',' must still read the '.' texts that were just written.
    SetDecimalSeparator(',');
    TTransformData loaded;
    loaded.LoadFromXML(root);
    std::vector<std::string> before, after;
    SetDecimalSeparator('.');
    chain.SaveToStrings(before);
    loaded.SaveToStrings(after);
    EXPECT_EQ(before, after);
    // Even 1e-300 comes back exactly through the attribute text.
    EXPECT_EQ(dynamic_cast<const TTransformScalingItem&>(loaded.GetItem(2)).Y(), 1e-300);

    chain.Add(std::make_unique<TTransformShearItem>(1, 2));
    chain.Add(std::make_unique<TTransformTranslationItem>(3, 4));
    pugi::xml_node target = document.append_child("Target");
    EXPECT_EQ(MessageOf<EError>([&] { chain.SaveToXML(target); }),
              "TTransformData.SaveToXML не известный тип элемента \"TTransformShearItem\"");
    // The three items before the shear are written before the error is raised, so the target keeps
    // them.
    EXPECT_EQ(std::distance(target.children("Transform").begin(), target.children("Transform").end()), 3);
}

TEST_F(TransformDataTest, XmlLoadReadsMissingNumbersAsZeroAndRefusesUnknownTypes)
{
    pugi::xml_document document;
    ASSERT_TRUE(
        document.load_string("<R><Transform Type=\"Scaling\"/><Transform Type=\"Rotation\" Angle=\"0,5\"/>"
                             "<Ignored Type=\"Bad\"/></R>"));
    TTransformData chain;
    chain.LoadFromXML(document.child("R"));
    ASSERT_EQ(chain.Count(), 2);
    // A Scaling element with no X and Y reads as "0 0", not the scaling default of 1 1. The ',' in
    // Angle is read as a decimal separator. Elements other than Transform are skipped.
    EXPECT_EQ(chain.GetItem(0).GetAsString(), "0 0");
    EXPECT_EQ(chain.GetItem(1).GetAsString(), "0.5");

    struct TCase
    {
        const char* Xml;
        const char* Message;
    };
    // Shear is refused on reading as well. A missing Type shows as an empty name in the message. A
    // bad number raises the conversion error.
    const TCase cases[] = {
        {"<R><Transform Type=\"Shear\" X=\"1\"/></R>",
         "TTransformData.LoadFomXML не известный тип элемента \"Shear\""},
        {"<R><Transform X=\"1\"/></R>", "TTransformData.LoadFomXML не известный тип элемента \"\""},
        {"<R><Transform Type=\"Translation\" X=\"abc\"/></R>", "'abc' is not a valid floating point value"},
    };
    for (const TCase& c : cases)
    {
        // The same document is reloaded for each case, so chain is reused across cases.
        ASSERT_TRUE(document.load_string(c.Xml));
        EXPECT_EQ(MessageOf<EError>([&] { chain.LoadFromXML(document.child("R")); }), c.Message) << c.Xml;
    }
}

TEST_F(TransformDataTest, UpdateBlocksDeliverOneNotification)
{
    TTransformData chain = CountingChain();
    // Changes inside an open block are only recorded, and EndUpdate reports them once.
    chain.BeginUpdate();
    chain.Add(std::make_unique<TTransformTranslationItem>());
    chain.Add(std::make_unique<TTransformScalingItem>());
    chain.Add(std::make_unique<TTransformRotationItem>());
    EXPECT_EQ(FNotifications, 0);
    chain.EndUpdate();
    EXPECT_EQ(FNotifications, 1);

    // A change made before a nested block opens is still reported at the end of the outer one.
    FNotifications = 0;
    chain.BeginUpdate();
    chain.Exchange(0, 1);
    // Blocks nest. Only the outermost EndUpdate delivers the notification, carrying the Exchange
    // made before the inner block.
    chain.BeginUpdate();
    chain.EndUpdate();
    chain.EndUpdate();
    EXPECT_EQ(FNotifications, 1);

    FNotifications = 0;
    chain.BeginUpdate();
    chain.EndUpdate();
    EXPECT_EQ(FNotifications, 0) << "an empty block reports nothing";
}

TEST_F(TransformDataTest, EachKindOfChangeNotifiesAsOften)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TTransformData&)> Change;
        int Notifications;
    };
    // Exchange with equal indices changes nothing and reports nothing. A second Clear finds an
    // empty chain, so "Clear twice" reports once. Translation text sets X and Y separately and
    // reports twice, while shear text stores both at once and reports once.
    const TCase cases[] = {
        {"Exchange(2, 2)", [](TTransformData& c) { c.Exchange(2, 2); }, 0},
        {"Exchange(0, 1)", [](TTransformData& c) { c.Exchange(0, 1); }, 1},
        {"Delete", [](TTransformData& c) { c.Delete(1); }, 1},
        {"Clear", [](TTransformData& c) { c.Clear(); }, 1},
        {"Clear twice", [](TTransformData& c) { c.Clear(), c.Clear(); }, 1},
        {"Assign",
         [](TTransformData& c)
         {
             TTransformData other;
             AddTranslationThenRotation(other, 1, 2, 3);
             c.Assign(other);
         },
         1},
        {"LoadFromStrings",
         [](TTransformData& c) {
             c.LoadFromStrings({"T(1 2)", "S(3 4)"});
         },
         1},
        {"setter", [](TTransformData& c) { dynamic_cast<TTransformTranslationItem&>(c[0]).SetX(4); }, 1},
        {"pair Assign",
         [](TTransformData& c) {
             dynamic_cast<TTransformTranslationItem&>(c[0]).Assign({1, 2});
         },
         1},
        {"translation text", [](TTransformData& c) { c[0].SetAsString("1 2"); }, 2},
        {"shear text", [](TTransformData& c) { c[2].SetAsString("1 2"); }, 1},
        {"rotation Assign", [](TTransformData& c) { dynamic_cast<TTransformRotationItem&>(c[1]).Assign(1); },
         1},
    };
    for (const TCase& c : cases)
    {
        TTransformData chain = CountingChain();
        chain.Add(std::make_unique<TTransformTranslationItem>());
        chain.Add(std::make_unique<TTransformRotationItem>());
        chain.Add(std::make_unique<TTransformShearItem>());
        FNotifications = 0;
        c.Change(chain);
        EXPECT_EQ(FNotifications, c.Notifications) << c.Name;
    }

    TTransformData silent; // without a callback nothing is reported, and nothing fails
    // Add returns the added item, so it can be changed in place.
    silent.Add(std::make_unique<TTransformTranslationItem>()).SetAsString("1 2");
    silent.Clear();
    EXPECT_EQ(silent.Count(), 0);
}

TEST_F(TransformDataTest, AssignMakesAnIndependentDeepCopy)
{
    TTransformData source;
    AddTranslationThenRotation(source, 1, 2, 3);
    TTransformData copy = CountingChain();
    copy.Add(std::make_unique<TTransformShearItem>());
    copy.Assign(source);
    EXPECT_EQ(copy.SaveToStreamText(), "<T(1 2)R(3)>");
    // Copied items belong to the copy, and changing one leaves the source as it was.
    EXPECT_EQ(copy.GetItem(0).Owner(), &copy);
    dynamic_cast<TTransformTranslationItem&>(copy.GetItem(0)).SetX(9);
    EXPECT_EQ(source.SaveToStreamText(), "<T(1 2)R(3)>");

    // Assigning a chain to itself must not clear the items before copying them.
    copy.Assign(copy);
    EXPECT_EQ(copy.SaveToStreamText(), "<T(9 2)R(3)>") << "assigning a chain to itself keeps it";
}

TEST_F(TransformDataTest, BadIndexesRaiseInsteadOfTouchingMemory)
{
    TTransformData chain;
    AddTranslationThenRotation(chain, 1, 2, 3);
    // Out-of-range indices, including negative ones, raise EInternal and leave the chain
    // unchanged.
    EXPECT_THROW(chain.GetItem(2), EInternal);
    EXPECT_THROW(chain.Delete(-1), EInternal);
    EXPECT_THROW(chain.Exchange(0, 5), EInternal);
    EXPECT_EQ(chain.Count(), 2);
}

} // namespace
} // namespace orbis
