// A small mutation driver for the readers' fuzz targets where libFuzzer is
// not at hand: every file of the corpus folder, then `runs` inputs made from
// them by a seeded mutator (bits flipped, bytes and words set to values at
// the edges, truncated, spans repeated or dropped; PNG chunk checks made
// right again so that mutations reach past them).
//
//   fuzz_png CORPUS_FOLDER RUNS [SEED]
#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

uint64_t state = 1;

uint32_t Random(uint32_t below)
{
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return below ? (uint32_t)(state >> 33) % below : 0;
}

std::vector<uint8_t> ReadWhole(const std::string &path)
{
    std::vector<uint8_t> bytes;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.insert(bytes.end(), block, block + n);
    std::fclose(f);
    return bytes;
}

// The chunks' checks of a PNG written again over their bytes.
void MendPngChecks(std::vector<uint8_t> &b)
{
    if (b.size() < 8 || std::memcmp(b.data(), "\x89PNG", 4) != 0) return;
    for (size_t at = 8; at + 12 <= b.size();) {
        const uint32_t length = (uint32_t)b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
        if (length > b.size() - at - 12) return;
        const uint32_t check = (uint32_t)crc32(0, b.data() + at + 4, length + 4);
        for (int i = 0; i < 4; ++i) b[at + 8 + length + i] = (uint8_t)(check >> (24 - 8 * i));
        at += 12 + length;
    }
}

void Mutate(std::vector<uint8_t> &b)
{
    static const uint32_t edges[] = {0, 1, 2, 3, 7, 8, 16, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF,
                                     0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
    for (int n = 1 + Random(4); n > 0 && !b.empty(); --n) {
        const size_t at = Random((uint32_t)b.size());
        switch (Random(6)) {
        case 0: b[at] ^= (uint8_t)(1u << Random(8)); break;
        case 1: b[at] = (uint8_t)edges[Random(sizeof edges / sizeof *edges)]; break;
        case 2: {
            const uint32_t v = edges[Random(sizeof edges / sizeof *edges)];
            const int big = Random(2);
            for (int i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = (uint8_t)(v >> (8 * (big ? 3 - i : i)));
            break;
        }
        case 3: b.resize(at + 1); break;
        case 4: {
            const size_t length = 1 + Random(64);
            if (at + length <= b.size()) b.insert(b.begin() + (long)at, b.begin() + (long)at, b.begin() + (long)(at + length));
            break;
        }
        default: {
            const size_t length = 1 + Random(64);
            if (at + length <= b.size()) b.erase(b.begin() + (long)at, b.begin() + (long)(at + length));
            break;
        }
        }
    }
    if (Random(4) != 0) MendPngChecks(b);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER RUNS [SEED]\n", argv[0]);
        return 2;
    }
    const long runs = std::strtol(argv[2], nullptr, 10);
    state = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    std::vector<std::vector<uint8_t>> corpus;
    if (DIR *dir = opendir(argv[1])) {
        for (dirent *e; (e = readdir(dir)) != nullptr;)
            if (e->d_name[0] != '.') corpus.push_back(ReadWhole(std::string(argv[1]) + "/" + e->d_name));
        closedir(dir);
    }
    if (corpus.empty()) {
        std::fprintf(stderr, "%s: no corpus in %s\n", argv[0], argv[1]);
        return 2;
    }
    for (const std::vector<uint8_t> &input : corpus) LLVMFuzzerTestOneInput(input.data(), input.size());
    for (long i = 0; i < runs; ++i) {
        std::vector<uint8_t> input = corpus[Random((uint32_t)corpus.size())];
        Mutate(input);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%zu corpus files and %ld mutations read\n", corpus.size(), runs);
    return 0;
}
