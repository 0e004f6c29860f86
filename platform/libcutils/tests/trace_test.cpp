// Trace sections reach the capture only when their tag is enabled.
#define ATRACE_TAG ATRACE_TAG_HAL
#include <cutils/properties.h>
#include <cutils/trace.h>
#include <cutils/trace_capture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Trace, SectionsAreRecordedOnlyWhenTheirTagIsEnabled) {
    const std::string hal = "HIDL::ITvhalServer::ping::server";
    struct Case {
        uint64_t enabled;
        std::vector<std::string> begun;
    } cases[] = {
            {0, {}},
            {ATRACE_TAG_AUDIO | ATRACE_TAG_CAMERA, {"audio"}},
            {0x800, {hal}},
            {0x800 | ATRACE_TAG_AUDIO, {hal, "audio"}},
    };
    for (const Case& c : cases) {
        // Scoped to the loop body, so each case starts with no events and its own mask, and the
        // capture is gone before the next one installs itself.
        tvhost::trace::Capture capture(c.enabled);
        EXPECT_EQ((atrace_get_enabled_tags() & 0x800) != 0, (c.enabled & 0x800) != 0);
        // Uses the file's ATRACE_TAG, unlike the audio section below, which names its tag. With
        // audio and camera enabled this one is dropped and only "audio" remains.
        ATRACE_BEGIN(hal.c_str());
        ATRACE_END();
        atrace_begin(ATRACE_TAG_AUDIO, "audio");
        atrace_end(ATRACE_TAG_AUDIO);
        EXPECT_EQ(capture.begun(), c.begun) << c.enabled;
        const auto events = capture.events();
        ASSERT_EQ(events.size(), 2 * c.begun.size()) << c.enabled;
        // Each section closes before the next opens, so begins sit at even indices: two sections
        // give begin, end, begin, end.
        for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].begin, i % 2 == 0);
    }
}

TEST(Trace, EnabledTagsComeFromThePropertyWithoutACapture) {
    ASSERT_EQ(property_set("debug.atrace.tags.enableflags", "0x800"), 0);
    // The tags are cached, so a new property value counts only after this call.
    atrace_update_tags();
    EXPECT_EQ(atrace_get_enabled_tags() & ATRACE_TAG_HAL, static_cast<uint64_t>(ATRACE_TAG_HAL));
    ASSERT_EQ(property_set("debug.atrace.tags.enableflags", "0"), 0);
    atrace_update_tags();
    EXPECT_EQ(atrace_get_enabled_tags() & ATRACE_TAG_HAL, 0u);
    // Holds even with the property at 0, as this bit is added on every read.
    EXPECT_NE(atrace_get_enabled_tags() & ATRACE_TAG_ALWAYS, 0u);
}

}  // namespace
