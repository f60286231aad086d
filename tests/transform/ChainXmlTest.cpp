// The chain's forms round-trip: stream, strings and the XML document. Built into the Linux tests
// (XML through pugixml) and the Windows tests (the small reader and writer), with the same
// expected texts, so both builds write and read the same documents.

#include "transform/ChainXml.h"

#include "base/Error.h"
#include "transform/TransformData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orbis;

namespace
{

template <class TFunction> std::string MessageOf(TFunction&& aFunction)
{
    try
    {
        aFunction();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(ChainXmlTest, EveryFormRoundTrips)
{
    struct TCase
    {
        const char* Stream;
        const char* Xml;
    };
    const TCase cases[] = {
        {"<>", "<Transformation />\n"},
        {"<T(10 20)>", "<Transformation>\n  <Transform Type=\"Translation\" X=\"10\" Y=\"20\" />\n</Transformation>\n"},
        {"<T(10 20)S(2 0.5)R(0.25)>",
         "<Transformation>\n"
         "  <Transform Type=\"Translation\" X=\"10\" Y=\"20\" />\n"
         "  <Transform Type=\"Scaling\" X=\"2\" Y=\"0.5\" />\n"
         "  <Transform Type=\"Rotation\" Angle=\"0.25\" />\n"
         "</Transformation>\n"},
        {"<S(-1 1E-005)R(-3.14159265358979)T(1E020 -0.1)>",
         "<Transformation>\n"
         "  <Transform Type=\"Scaling\" X=\"-1\" Y=\"1e-05\" />\n"
         "  <Transform Type=\"Rotation\" Angle=\"-3.14159265358979\" />\n"
         "  <Transform Type=\"Translation\" X=\"1e+20\" Y=\"-0.1\" />\n"
         "</Transformation>\n"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Stream);
        TTransformData chain;
        chain.LoadFromStreamText(c.Stream);
        EXPECT_EQ(chain.SaveToStreamText(), c.Stream);

        std::vector<std::string> strings;
        chain.SaveToStrings(strings);
        TTransformData fromStrings;
        fromStrings.LoadFromStrings(strings);
        EXPECT_EQ(fromStrings.SaveToStreamText(), c.Stream);

        const std::string xml = ChainToXmlText(chain);
        EXPECT_EQ(xml, c.Xml);
        TTransformData fromXml;
        ChainFromXmlText(fromXml, xml);
        EXPECT_EQ(fromXml.SaveToStreamText(), c.Stream);
    }
}

TEST(ChainXmlTest, ReadsWhatOtherWritersWrite)
{
    struct TCase
    {
        const char* Xml;
        const char* Stream;
    };
    const TCase cases[] = {
        // A declaration, comments, other elements and text are passed over; a missing number is 0.
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- chain -->\n<R><Note>текст</Note>"
         "<Transform Type='Rotation' Angle='0.5'/>text<Transform Type=\"Translation\" X=\"3\"></Transform></R>",
         "<R(0.5)T(3 0)>"},
        {"<R>&#x20;<Transform Type=\"Scaling\" X=\"&#50;\" Y=\"4\" /></R>", "<S(2 4)>"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Xml);
        TTransformData chain;
        ChainFromXmlText(chain, c.Xml);
        EXPECT_EQ(chain.SaveToStreamText(), c.Stream);
    }
}

TEST(ChainXmlTest, RefusesWhatItCannotWriteOrRead)
{
    TTransformData shear;
    shear.LoadFromStreamText("<T(1 2)Shear(0.5 0)>");
    EXPECT_EQ(MessageOf([&] { (void)ChainToXmlText(shear); }),
              "TTransformData.SaveToXML не известный тип элемента \"TTransformShearItem\"");

    TTransformData chain;
    EXPECT_EQ(MessageOf([&] { ChainFromXmlText(chain, "<R><Transform Type=\"Skew\" /></R>"); }),
              "TTransformData.LoadFomXML не известный тип элемента \"Skew\"");
    for (const char* broken : {"", "<R>", "<R></S>", "<R><Transform Type=\"Rotation\" Angle=\"1\"></R>", "text"})
    {
        SCOPED_TRACE(broken);
        EXPECT_NE(MessageOf([&] { ChainFromXmlText(chain, broken); }), "(no error)");
    }
}
