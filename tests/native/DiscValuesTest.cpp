// The disc service's values and libDiscwright's media-state codings.
#include <gtest/gtest.h>

#include "DeviceName.h"
#include "MediaStateCodes.h"
#include "disc/Dictionary.h"
#include "disc/Keys.h"
#include "disc/RecordingStatus.h"
#include "foundation/Text.h"

using namespace platform;
using namespace platform::disc;

TEST(Dictionary, KeepsInsertionOrderAndReplacesInPlace) {
    Dictionary d;
    d.set("b", Value::integer(1));
    d.set("a", Value::boolean(true));
    // Setting "b" again changes its value and even its kind, but not its place: it still prints
    // ahead of "a".
    d.set("b", Value::real(2.5));
    Dictionary inner;
    inner.set("x", Value(String(u"two words")));
    d.set("c", Value(inner));
    d.set("d", Value(ValueList{Value::integer(1), Value::real(705.6)}));
    // The printed form also fixes that true shows as 1, that text with a space is quoted, and that
    // lists use parentheses where dictionaries use braces.
    EXPECT_EQ(d.description(), "{b = 2.5; a = 1; c = {x = \"two words\";}; d = (1, 705.6);}");
}

TEST(Dictionary, TypedReadsAreMissingForAbsentOrOtherKinds) {
    Dictionary d;
    d.set("n", Value::real(176.4));
    d.set("s", Value(String(u"text")));
    EXPECT_EQ(d.number("n"), 176.4);
    // Numbers convert between kinds, so the real 176.4 reads as the integer 176. Text and numbers
    // do not convert into each other, as the next two checks show.
    EXPECT_EQ(d.integer("n"), 176);
    EXPECT_FALSE(d.number("s"));
    EXPECT_FALSE(d.string("n"));
    EXPECT_FALSE(d.boolean("missing"));
    // Nested values come back as pointers, so a missing one is null where the reads above give an
    // empty optional.
    EXPECT_EQ(d.dictionary("n"), nullptr);
    EXPECT_EQ(d.list("s"), nullptr);
}

TEST(RecordingStatus, AnEndedRecordingStaysEnded) {
    RecordingStatus status;
    // The failure comes first, so both later calls try to overwrite an ended state. The snapshot
    // must still show the failed state and its message.
    status.fail("broken");
    status.setState(DRStatusStateTrackWrite);
    status.finish();
    Dictionary snapshot = status.snapshot();
    EXPECT_EQ(snapshot.string(DRStatusStateKey), String(DRStatusStateFailed));
    EXPECT_EQ(snapshot.dictionary(DRErrorStatusKey)->string(DRErrorStatusErrorStringKey),
              String(u"broken"));
}

// Short test names: a text in quotes, or "none".
std::string shown(const std::optional<String>& text) {
    // The quotes tell a text that reads none from a missing one.
    return text ? '"' + platform::toUtf8(*text) + '"' : "none";
}

struct CodeCase {
    std::optional<String> state;
    int presence, deviceState;
};

void PrintTo(const CodeCase& c, std::ostream* out) {
    *out << shown(c.state);
}

class MediaStateCodings : public testing::TestWithParam<CodeCase> {};

// The same state gives different numbers in the two codings: media present is 0 in one and 1 in
// the other. An unknown state gives -1 and 0, while a missing state gives 0 in both, so missing
// and unknown must stay distinct.
TEST_P(MediaStateCodings, DifferOnPurpose) {
    EXPECT_EQ(mediaPresenceCode(GetParam().state), GetParam().presence);
    EXPECT_EQ(deviceStateCode(GetParam().state), GetParam().deviceState);
}

INSTANTIATE_TEST_SUITE_P(MediaState, MediaStateCodings,
                         testing::Values(CodeCase{String(DRDeviceMediaStateMediaPresent), 0, 1},
                                         CodeCase{String(DRDeviceMediaStateNone), 1, 2},
                                         CodeCase{String(DRDeviceMediaStateInTransition), -1, 0},
                                         CodeCase{String(u"SomethingElse"), -1, 0},
                                         CodeCase{std::nullopt, 0, 0}));

struct NameCase {
    std::optional<String> vendor, product, name;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << shown(c.vendor) << " + " << shown(c.product);
}

class DeviceNames : public testing::TestWithParam<NameCase> {};

TEST_P(DeviceNames, JoinVendorAndProductWithExactlyOneSpace) {
    Dictionary info;
    // A missing name leaves its key out altogether, which is not the same as storing empty text.
    if (GetParam().vendor) info.set(DRDeviceVendorNameKey, Value(*GetParam().vendor));
    if (GetParam().product) info.set(DRDeviceProductNameKey, Value(*GetParam().product));
    EXPECT_EQ(deviceName(info), GetParam().name);
}

// The joining space is added whatever the vendor ends with: "ACME " and "CDRW" give two spaces,
// and a missing product leaves "ACME " with its trailing one. Without a vendor there is no name at
// all, even when the product is known.
INSTANTIATE_TEST_SUITE_P(BurnDevice, DeviceNames,
                         testing::Values(NameCase{u"ACME", u"CDRW", u"ACME CDRW"},
                                         NameCase{u"ACME ", u"CDRW", u"ACME  CDRW"},
                                         NameCase{u"ACME", std::nullopt, u"ACME "},
                                         NameCase{std::nullopt, u"CDRW", std::nullopt}));
