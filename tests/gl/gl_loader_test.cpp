// The GL table as the Linux download builds it (AFTERGLOW_GL_FROM_LOADER):
// every entry, GL 1.1 too, comes from the loader; no GL library is linked, so a
// fake loader stands in for the context.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gl/gl_table.h"

namespace {

std::vector<std::string> entry_names() {
    std::vector<std::string> names;
#define DRAWING_NAME(name, params, args) names.push_back("gl" #name);
#define ENTRY_NAME(ret, name, params, args) names.push_back("gl" #name);
    GL_DRAWING_ENTRIES(DRAWING_NAME)
    GL_QUERY_ENTRIES(ENTRY_NAME)
    GL_LOADED_ENTRIES(ENTRY_NAME)
#undef DRAWING_NAME
#undef ENTRY_NAME
    return names;
}

// The table's entries by name, as plain addresses.
std::map<std::string, void*> entries_of(const GlApi& api) {
    std::map<std::string, void*> entries;
#define DRAWING_OF(name, params, args) entries["gl" #name] = reinterpret_cast<void*>(api.name);
#define ENTRY_OF(ret, name, params, args) entries["gl" #name] = reinterpret_cast<void*>(api.name);
    GL_DRAWING_ENTRIES(DRAWING_OF)
    GL_QUERY_ENTRIES(ENTRY_OF)
    GL_LOADED_ENTRIES(ENTRY_OF)
#undef DRAWING_OF
#undef ENTRY_OF
    return entries;
}

// A loader that knows every name but `absent`, each at an address of its own.
std::string absent;
char addresses[256];
std::map<std::string, int> index_of;

void* fake_loader(const char* name) {
    if (name == absent || !index_of.count(name)) return nullptr;
    return &addresses[index_of[name]];
}

class GlLoader : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> names = entry_names();
        ASSERT_LT(names.size(), sizeof addresses);
        for (size_t i = 0; i < names.size(); ++i) index_of[names[i]] = static_cast<int>(i);
        absent.clear();
        gl_api_silence(false);
    }
};

// The first case: each runs in a process of its own under CTest, and in
// declaration order when the program runs whole.
TEST_F(GlLoader, NothingIsThereBeforeTheLoad) {
    ASSERT_TRUE(gl_api_all_from_loader());
    for (const auto& [name, address] : entries_of(gl_api)) EXPECT_EQ(address, nullptr) << name;
}

// One entry of each kind missing: the load fails and names it.
TEST_F(GlLoader, AMissingEntryIsNamed) {
    for (const char* name : {"glBegin", "glPixelStorei", "glGenTextures", "glGetTexLevelParameteriv",
                             "glGenFramebuffers", "glBlitFramebuffer"}) {
        SCOPED_TRACE(name);
        absent = name;
        std::string missing;
        EXPECT_FALSE(gl_api_load(fake_loader, missing));
        EXPECT_EQ(missing, name);
    }
}

TEST_F(GlLoader, EveryEntryComesFromTheLoader) {
    std::string missing;
    ASSERT_TRUE(gl_api_load(fake_loader, missing)) << missing;
    for (const auto& [name, address] : entries_of(gl_api))
        EXPECT_EQ(address, fake_loader(name.c_str())) << name;
}

// Silenced, the drawing entries do nothing and the rest still answer from the loader.
TEST_F(GlLoader, SilenceKeepsTheLoadedQueries) {
    std::string missing;
    ASSERT_TRUE(gl_api_load(fake_loader, missing)) << missing;
    gl_api_silence(true);
    std::map<std::string, void*> silent = entries_of(gl_api);
    gl_api_silence(false);
    std::vector<std::string> drawing;
#define DRAWING_NAME(name, params, args) drawing.push_back("gl" #name);
    GL_DRAWING_ENTRIES(DRAWING_NAME)
#undef DRAWING_NAME
    for (const auto& [name, address] : silent) {
        bool draws = std::find(drawing.begin(), drawing.end(), name) != drawing.end();
        if (draws)
            EXPECT_NE(address, fake_loader(name.c_str())) << name;
        else
            EXPECT_EQ(address, fake_loader(name.c_str())) << name;
    }
}

}  // namespace
