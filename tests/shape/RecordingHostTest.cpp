/*
 * Exercises the recording host that stands in for the map database. Layers and styles are added,
 * and calls through the COM-style interfaces are recorded as text in the order they are made. A
 * chosen call is made to fail on its nth occurrence with given text, and a lookup of an unknown
 * style fails too. Failed calls are recorded, and only successful ones create objects.
 */
#include "RecordingHost.h"

#include "platform/OleCheck.h"
#include "platform/WideString.h"

#include <gtest/gtest.h>

using namespace orbis;

TEST(RecordingHostTest, RecordsCallsAndFailsTheChosenOne)
{
    TRecordingHost host;
    const std::string layer = host.AddLayer("Слой");
    const std::string style = host.AddStyle("Точки", layer);
    // The first AddObject succeeds and the second fails with this text.
    host.FailOn("MapObjects.AddObject", "Нет места", 2);
    TComPtr<IOrbisDb> db = host.Db();
    TComPtr<IOrbisMapObjects> objects;
    OleCheck(db->get_MapObjects(objects.Out()));
    TComPtr<IOrbisMapObject> object;
    OleCheck(objects->AddObject(TBStr(layer).Get(), object.Out()));
    try
    {
        OleCheck(objects->AddObject(TBStr(layer).Get(), object.Out()));
        FAIL() << "the second AddObject must fail";
    }
    catch (const EOleException& error)
    {
        EXPECT_STREQ(error.what(), "Нет места");
    }
    // A style name the host does not know makes GetStyle fail.
    EXPECT_THROW(OleCheck(db->GetStyle(TBStr("nope").Get(), TComPtr<IOrbisStyle>().Out())), EOleException);
    const std::vector<std::string> expected = {"Db.MapObjects", "MapObjects.AddObject(" + layer + ")",
                                               "MapObjects.AddObject(" + layer + ") -> failed",
                                               "Db.GetStyle(nope)"};
    EXPECT_EQ(host.Calls(), expected);
    // Only the AddObject that succeeded left an object.
    EXPECT_EQ(host.Objects().size(), 1u);
    EXPECT_EQ(style.size(), 12u);
}
