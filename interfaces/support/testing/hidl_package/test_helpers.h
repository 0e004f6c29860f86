// Checks every package's tests make alike: which library files the process has loaded, and the
// "::passthrough" sections of a wrapper's base operations.
#pragma once

#include <libgen.h>
#include <link.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <android/hidl/base/1.0/IBase.h>
#include <cutils/trace.h>
#include <cutils/trace_capture.h>
#include <tvhost/testing.h>

namespace hidl_package::testing {

// The file names (without folder) of every object loaded into this process.
inline std::vector<std::string> loadedFileNames() {
    std::vector<std::string> names;
    dl_iterate_phdr(
            [](struct dl_phdr_info* info, size_t, void* out) {
                std::string path = info->dlpi_name ? info->dlpi_name : "";
                static_cast<std::vector<std::string>*>(out)->push_back(basename(path.data()));
                return 0;
            },
            &names);
    return names;
}

// Calls every base operation of `wrapper` with the HAL tag on: each but setHALInstrumentation
// begins "HIDL::<interfaceName>::<operation>::passthrough", in call order, and every section
// ends (notifySyspropsChanged's on the wrapper's queue).
inline void expectBaseOperationsInPassthroughSections(const ::android::sp<::android::hidl::base::V1_0::IBase>& wrapper,
                                                      const std::string& interfaceName) {
    using ::android::hidl::base::V1_0::IBase;
    tvhost::trace::Capture capture(ATRACE_TAG_HAL);
    wrapper->interfaceChain([](const auto&) {});
    wrapper->debug(::android::hardware::hidl_handle(), {});
    wrapper->interfaceDescriptor([](const auto&) {});
    wrapper->getHashChain([](const auto&) {});
    wrapper->setHALInstrumentation();
    wrapper->linkToDeath(nullptr, 0);
    wrapper->ping();
    wrapper->getDebugInfo([](const auto&) {});
    ASSERT_TRUE(wrapper->notifySyspropsChanged().isOk());
    wrapper->unlinkToDeath(nullptr);
    std::vector<std::string> names;
    for (const char* method : {"interfaceChain", "debug", "interfaceDescriptor", "getHashChain",
                               "linkToDeath", "ping", "getDebugInfo", "notifySyspropsChanged",
                               "unlinkToDeath"}) {
        names.push_back("HIDL::" + interfaceName + "::" + method + "::passthrough");
    }
    EXPECT_EQ(capture.begun(), names);
    EXPECT_TRUE(tvhost::testing::waitFor([&] {
        size_t ends = 0;
        for (const auto& event : capture.events()) ends += !event.begin;
        return ends == names.size();
    }));
}

}  // namespace hidl_package::testing
