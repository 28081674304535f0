// Refusals as values: the message, the file it is about, and how it reaches
// the user.
#include "core/base/IoError.h"
#include "core/base/Refusal.h"
#include "core/track/TrackShape.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(Refusal, TheWrapperNamesTheFileAndAFaultsMessageNamesItToo) {
    const TrackFault tooShort{TrackFault::Kind::TooShort, 10};
    // TrackRefusal keeps the fault itself, so Fault() hands back its size, and the message is
    // expected to name the file given first to About.
    Refusal fault = TrackRefusal(tooShort);
    fault.About("a.dat").About("b.dat"); // the first file named stays
    EXPECT_EQ(fault.Path(), "a.dat");
    EXPECT_EQ(fault.Message(), TrackFaultText(tooShort, "a.dat"));
    ASSERT_TRUE(fault.Fault());
    EXPECT_EQ(fault.Fault()->size, 10u);

    // A refusal built from text and a path carries no fault, and a later About leaves its path as
    // it was.
    Refusal named("Refused.", "c.dat");
    named.About("d.dat");
    EXPECT_EQ(named.Path(), "c.dat");
    EXPECT_EQ(named.Message(), "Refused.");
    EXPECT_FALSE(named.Fault());

    RecordingUi ui;
    // ui records each shown message with its type and path, so the test can check that the refusal
    // reaches the user once, as an error, naming a.dat.
    Ui().ShowRefusal(fault);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, MessageType::Error);
    EXPECT_EQ(ui.messages[0].second, TrackFaultText(tooShort, "a.dat"));
    EXPECT_EQ(ui.messagePaths[0], "a.dat");
}

TEST(Refusable, HoldsTheResultOrTheRefusalAndRaisesItOnlyWhenAskedForTheResult) {
    Refusable<int> result = 7;
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value(), 7);
    EXPECT_EQ(*result, 7);

    // Converting a Refusal into a Refusable makes it false; refusal() reads it without throwing,
    // while value() raises an Error carrying the message.
    const Refusable<int> refused = Refusal("No room.", "e.dat");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.refusal().Message(), "No room.");
    EXPECT_EQ(refused.refusal().Path(), "e.dat");
    try {
        (void)refused.value();
        ADD_FAILURE() << "a refused result was given back";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "No room.");
    }
}
