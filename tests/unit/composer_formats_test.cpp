// zulcompose's output format table: the help and the messages name the
// formats as they always have, every row is either streamed or whole, and
// every extension leads back to its row.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "composer/console/cmdline.h"
#include "composer/console/formats.h"

namespace {

std::string PrintedHelp()
{
    // tmpfile opens in binary mode, so line ends are not translated and the length can be compared
    // exactly. The file vanishes when closed.
    FILE *file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (!file) return "";
    PrintComposeHelp(file);
    std::rewind(file);
    std::string text;
    // c is an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(file)) != EOF;) text += (char)c;
    std::fclose(file);
    return text;
}

} // namespace

TEST(OutputFormats, TheHelpListsTheFormatsInItsOldWords)
{
    const std::string help = PrintedHelp();
    EXPECT_NE(help.find("writes it to OUT in the format its extension\n"
                        "names: .bmp, .jpg, .gif, .png or .tif.  Either way at most 256 pictures."),
              std::string::npos);
    // No brace left means the placeholder was replaced. The length check then expects the template
    // less 9 characters plus the 30 of the list.
    EXPECT_EQ(help.find('{'), std::string::npos);
    // Everything else is the text itself.
    EXPECT_EQ(help.size(), std::string(ComposeHelpText).size() - std::string("{formats}").size() +
                               std::string(".bmp, .jpg, .gif, .png or .tif").size());
}

TEST(OutputFormats, EveryRowIsStreamedOrWholeAndItsExtensionsLeadBackToIt)
{
    std::set<int> formats;
    for (int i = 0; i < OutputFormatCount; i++) {
        const OutputFormat &f = OutputFormats[i];
        SCOPED_TRACE(f.name);
        // insert reports false for a value already present, so two rows cannot share a format.
        EXPECT_TRUE(formats.insert(f.format).second);
        // Compares addresses: the lookup must return the table's own row, not an equal one.
        EXPECT_EQ(&OutputFormatOf(f.format), &f);
        // Streaming needs both start and writeBand; a whole format has neither, and no finish
        // either.
        EXPECT_EQ(f.start != nullptr, f.writeBand != nullptr);
        if (!f.start) {
            EXPECT_EQ(f.finish, nullptr);
        }
        EXPECT_EQ(f.fileBytes != nullptr, f.maxFileBytes != 0);
        ASSERT_NE(f.extensions[0], nullptr);
        for (const wchar_t *e : f.extensions) {
            // Only the first extension is required; unused entries are null.
            if (!e) continue;
            std::wstring name = std::wstring(L"out") + e, upper = name;
            for (wchar_t &c : upper) c = (wchar_t)towupper(c);
            EXPECT_EQ(OutputFormatOfFileName(name.c_str()), &f);
            EXPECT_EQ(OutputFormatOfFileName(upper.c_str()), &f);
            EXPECT_EQ(FormatOfFileName(name.c_str()), f.format);
        }
    }
    EXPECT_EQ(OutputFormatOfFileName(L"out.webp"), nullptr);
    EXPECT_EQ(OutputFormatOfFileName(L"out"), nullptr);
    char list[80];
    ListOutputExtensions(list, sizeof list);
    EXPECT_STREQ(list, ".bmp, .jpg, .gif, .png or .tif");
    // The size counts the terminator, so 8 leaves 7 characters and the list is cut in the middle
    // of an extension.
    ListOutputExtensions(list, 8);
    EXPECT_STREQ(list, ".bmp, .");
}
