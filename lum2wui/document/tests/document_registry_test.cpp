/*
 * Tests the registry that files a read `SkinDocument` under a handle. `fileDocument` returns a
 * larger nonzero handle each time, or 0 when the read produced no document. `findDocument` and
 * `findOpenDocument` look a filed document up by handle or by path. `isRecordFiled` tells whether
 * a control record belongs to a filed document. `closeDocument` removes a document and succeeds
 * only once per handle.
 */
#include "lum2wui/document/document_registry.h"

#include <gtest/gtest.h>

#include "lum2wui/document/skin_reader.h"
#include "lum2wui/testing/test_skin.h"
#include "platform/testing/test_files.h"

namespace lum2wui {
namespace {

using platform::testing::ScratchDirectory;

class DocumentRegistry : public ::testing::Test {
protected:
    // Writes a skin with control 5 into the scratch directory and returns its path.
    std::string skin(const std::string& name) const {
        const std::filesystem::path file = m_scratch.path() / name;
        testing::SkinFileWriter(file).identification().control(testing::sampleControl(5));
        return file.string();
    }

    ScratchDirectory m_scratch;
};

// Regression: a failed read filed a null document, which the next lookup by path
// dereferenced.
TEST_F(DocumentRegistry, NullDocumentIsNotFiled) {
    EXPECT_EQ(fileDocument(readSkinFile((m_scratch.path() / "missing.skin").string())), 0u);
    const std::string file = skin("a.skin");
    // Reading alone files nothing, so the path finds no document until fileDocument runs.
    EXPECT_EQ(findOpenDocument(file), 0u);
    const std::uint32_t handle = fileDocument(readSkinFile(file));
    EXPECT_EQ(findOpenDocument(file), handle);
    EXPECT_TRUE(closeDocument(handle));
}

TEST_F(DocumentRegistry, FindsDocumentsAndRecordsUntilClosed) {
    const std::uint32_t first = fileDocument(readSkinFile(skin("a.skin")));
    const std::uint32_t second = fileDocument(readSkinFile(skin("b.skin")));
    ASSERT_NE(first, 0u);
    // Later handles are higher.
    ASSERT_GT(second, first);
    SkinDocument* document = findDocument(first);
    ASSERT_NE(document, nullptr);
    // The record owned by the document's entry for control 5.
    const _struct_ctl* record = document->findControl(5)->record.get();
    EXPECT_TRUE(isRecordFiled(record));
    _struct_ctl loose = testing::sampleControl(5);
    // A copy with the same id is not filed: the check goes by address.
    EXPECT_FALSE(isRecordFiled(&loose));
    // A path spelled with "." still finds the document.
    EXPECT_EQ(findOpenDocument((m_scratch.path() / "." / "b.skin").string()), second);

    EXPECT_TRUE(closeDocument(first));
    // A second close of the same handle fails.
    EXPECT_FALSE(closeDocument(first));
    EXPECT_EQ(findDocument(first), nullptr);
    EXPECT_EQ(findDocument(0), nullptr);
    // After close, lookup by handle 0, by the old handle or by path finds nothing.
    EXPECT_EQ(findOpenDocument((m_scratch.path() / "a.skin").string()), 0u);
    EXPECT_TRUE(closeDocument(second));
}

} // namespace
} // namespace lum2wui
