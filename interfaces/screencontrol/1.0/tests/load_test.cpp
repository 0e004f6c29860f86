// Loading the package library enters its stub and wrapper factories in the runtime's maps;
// unloading it takes them out. This process does not link the library.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <hidl/Static.h>

namespace {

constexpr const char* kDescriptor = "vendor.zep.display.screencontrol@1.0::IZepScreenControl";

bool entered() {
    const bool bn = static_cast<bool>(::android::hardware::details::getBnConstructorMap().get(kDescriptor));
    const bool bs = static_cast<bool>(::android::hardware::details::getBsConstructorMap().get(kDescriptor));
    EXPECT_EQ(bn, bs) << "both factories come and go together";
    return bn && bs;
}

TEST(Library, LoadEntersTheFactoriesAndUnloadRemovesThem) {
    ASSERT_FALSE(entered());
    void* library = dlopen(SCREENCONTROL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_TRUE(entered());
    ASSERT_EQ(dlclose(library), 0);
    EXPECT_FALSE(entered());
}

}  // namespace
