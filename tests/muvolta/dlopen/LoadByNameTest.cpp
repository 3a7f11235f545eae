// Loads the analysis library the way the main program does: by file name at run time, with the
// functions fetched by their plain names and called through the header's pointer types.
#include "AudioFixtures.h"
#include "muvolta/muvolta.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace {

// Gives null when the name is not found, so a result may be called only if the name is exported.
// Fn must be the pointer type matching the function, as nothing checks the cast.
template <typename Fn> Fn symbol(void *library, const char *name)
{
    return reinterpret_cast<Fn>(dlsym(library, name));
}

// Goes through one whole life of the library: load, reads refused before a pass, a full and a
// partial pass, then release and unload. The order matters, since the first checks hold only while
// no pass has run.
TEST(MuvoltaLoadByName, FreshLibraryThenOnePass)
{
    // RTLD_NOW resolves the library's undefined functions at once, so a missing one fails here and
    // not in some later call. RTLD_LOCAL keeps its symbols out of the global scope, which leaves
    // dlsym on this handle as the way to them.
    void *library = dlopen("libmuvolta.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();

    const auto doAnalyses = symbol<MuvoltaDoAnalysesFn>(library, "DoAnalyses");
    const auto doSubtrack = symbol<MuvoltaDoSubtrackAnalysesFn>(library, "DoSubtrackAnalyses");
    const auto getBpm = symbol<MuvoltaGetBpmFn>(library, "GetBpm");
    const auto getSignature = symbol<MuvoltaGetSongSignatureFn>(library, "GetSongSignature");
    const auto getLevels = symbol<MuvoltaGetNormaliseValuesFn>(library, "GetNormaliseValues");
    const auto compare = symbol<MuvoltaCompareSignaturesFn>(library, "CompareSignatures");
    const auto getError = symbol<MuvoltaGetErrorFn>(library, "GetError");
    const auto clearError = symbol<MuvoltaClearErrorFn>(library, "ClearError");
    const auto freeMuvolta = symbol<MuvoltaFreeMuvoltaFn>(library, "FreeMuvolta");
    const auto buildTime = symbol<MuvoltaGetBuildTimeFn>(library, "GetBuildTime");
    // Covers three names more than were fetched above: CompareCrossSignatures,
    // CompareNewSignatures and GetLicense.
    for (const char *name :
         {"DoAnalyses", "DoSubtrackAnalyses", "GetBpm", "GetSongSignature", "GetNormaliseValues",
          "CompareSignatures", "CompareCrossSignatures", "CompareNewSignatures", "GetBuildTime", "GetLicense",
          "FreeMuvolta", "GetError", "ClearError"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // Only the C interface is visible.
    EXPECT_EQ(dlsym(library, "_ZN7muvolta15runAnalysisPassEPKcii"), nullptr);

    // A fresh library: no records, and no results to read before a pass.
    EXPECT_EQ(getError(), nullptr);
    // Start values that a real result would overwrite; they prove that a refused read leaves the
    // caller's buffers alone.
    float bpm = -1.0f;
    int32_t problematic = -1;
    char values[200] = "keep";
    EXPECT_EQ(getBpm(60, &bpm, &problematic, values, sizeof values, nullptr, 0), 0.0f);
    EXPECT_EQ(bpm, -1.0f);
    EXPECT_STREQ(values, "keep");
    float average = -1.0f, rms = -1.0f;
    int32_t peak = -1;
    EXPECT_EQ(getLevels(&average, &rms, &peak), 0);
    EXPECT_EQ(average, -1.0f);
    EXPECT_EQ(rms, -1.0f);
    EXPECT_EQ(peak, -1);
    ASSERT_NE(getError(), nullptr);
    // The refused reads left records. They are cleared so that the check for an empty list near
    // the end speaks for the passes alone.
    EXPECT_EQ(clearError(), 1);
    EXPECT_EQ(getError(), nullptr);

    char stamp[80];
    // The return value is the caller's own buffer, not a string inside the library.
    EXPECT_EQ(buildTime(stamp, sizeof stamp), stamp);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("click.wav").toStdString();
    ASSERT_TRUE(mvtest::writeBytes(file, mvtest::wavBytes(mvtest::clickTrack(120.0, 20.0))));
    ASSERT_EQ(doAnalyses(file.c_str()), 1);
    EXPECT_NEAR(getBpm(80, &bpm, &problematic, values, sizeof values, nullptr, 0), 120.0, 1.0);
    EXPECT_EQ(values[0], '$');
    ASSERT_EQ(doSubtrack(file.c_str(), 5, 15), 1);
    EXPECT_NEAR(getBpm(80, &bpm, &problematic, nullptr, 0, nullptr, 0), 120.0, 1.0);
    EXPECT_EQ(getLevels(&average, &rms, &peak), 1);
    EXPECT_GT(rms, 0.0f);
    // The loudest sample of a click is about 20,700: the 24000 sine has decayed to some 86 percent
    // when it reaches its first crest, about 4.3 ms in.
    EXPECT_GT(peak, 20000);

    unsigned char signature[MUVOLTA_SIGNATURE_SIZE];
    getSignature(signature);
    // A signature compared with itself has a distance of exactly 0.
    EXPECT_EQ(compare(signature, signature), 0.0f);

    EXPECT_EQ(getError(), nullptr);
    // Called while the library is still loaded; after dlclose the fetched pointers may no longer
    // be used.
    EXPECT_EQ(freeMuvolta(), 1);
    EXPECT_EQ(dlclose(library), 0);
}

// The stretch unit runs on SoundTouch, linked into the library: loading it brings the
// engine along, and the DSP and WMA exports are there by name beside the others.
TEST(MuvoltaLoadByName, DspAndWmaExportsComeWithTheirEngine)
{
    void *library = dlopen("libmuvolta.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    std::vector<std::string> loaded;
    // The callback is a plain C function pointer, so the lambda cannot capture and gets the vector
    // through the void pointer. Returning 0 keeps the walk going; any other value would end it.
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *names) {
            // The name can be empty, as it usually is for the main program, and a null one is
            // stored as empty text.
            static_cast<std::vector<std::string> *>(names)->push_back(info->dlpi_name ? info->dlpi_name : "");
            return 0;
        },
        &loaded);
    bool sawMuvolta = false, sawSoundTouch = false;
    for (const std::string &name : loaded) {
        sawMuvolta = sawMuvolta || name.find("libmuvolta.so") != std::string::npos;
        // Matches a part of the name, so any prefix or version suffix of the file will do.
        sawSoundTouch = sawSoundTouch || name.find("SoundTouch") != std::string::npos;
    }
    EXPECT_TRUE(sawMuvolta);
    EXPECT_TRUE(sawSoundTouch);

    for (const char *name : {"CreateNormaliserDsp", "SetNormaliserDspValues", "CreateStretcherDsp",
                             "SetStretcherDspValues", "GetAllWmaTags", "InsertNewWmaAttribute",
                             "StoreAllWmaTags", "FreeAllWmaTagStructs", "ReallocWmaData"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // The inner C++ (the toolkit, the ASF code) is not exported from the library itself; where
    // a build keeps the ASF code in a shared library of its own, the name resolves there.
    for (const char *name : {"_ZN7muvolta13getAllWmaTagsEPKcb", "_ZN3Asf10ReadHeaderEP9QIODeviceRNS_6HeaderE",
                             "_ZN3Asf11WriteHeaderERK5QListI10QByteArrayERKS1_"}) {
        // dlsym on a handle also searches the library's dependencies, so a hit alone does not say
        // who exports the name. dladdr tells which file the address lies in; a name that is not
        // found at all passes too.
        void *found = dlsym(library, name);
        Dl_info where{};
        if (found && dladdr(found, &where) && where.dli_fname)
            EXPECT_EQ(std::string(where.dli_fname).find("libmuvolta.so"), std::string::npos) << name;
    }

    const auto freeTags = symbol<MuvoltaFreeAllWmaTagStructsFn>(library, "FreeAllWmaTagStructs");
    const auto insert = symbol<MuvoltaInsertNewWmaAttributeFn>(library, "InsertNewWmaAttribute");
    const auto realloc = symbol<MuvoltaReallocWmaDataFn>(library, "ReallocWmaData");
    const auto setGain = symbol<MuvoltaSetNormaliserDspValuesFn>(library, "SetNormaliserDspValues");
    const auto createGain = symbol<MuvoltaCreateNormaliserDspFn>(library, "CreateNormaliserDsp");
    const auto getError = symbol<MuvoltaGetErrorFn>(library, "GetError");
    const auto clearError = symbol<MuvoltaClearErrorFn>(library, "ClearError");
    EXPECT_EQ(freeTags(nullptr), -1);
    // With no list to add to, the new node is itself the list.
    WmaTag *node = insert(nullptr, u"WM/Mood", 1, 0, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(realloc(node, 10), 1);
    // The size asked for is not stored as it stands: a request for 10 reads back as 600.
    EXPECT_EQ(node->valueSize, 600);
    // The node came from the library, so it goes back to the library to be freed.
    EXPECT_EQ(freeTags(node), 1);
    EXPECT_EQ(setGain(0.5f), 0);
    // Without a stream no unit is made: 0 comes back and a record is left, which is cleared before
    // the unload.
    EXPECT_EQ(createGain(nullptr), 0);
    EXPECT_NE(getError(), nullptr);
    EXPECT_EQ(clearError(), 1);
    EXPECT_EQ(dlclose(library), 0);
}

} // namespace
