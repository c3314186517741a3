#pragma once
// An archive for the list benchmarks: `count` small files
// under random mixed-case names, and a "(listfile)" naming them in random
// order (CR LF lines), as a game's full list of names is.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/mpq_builder.h"

namespace kq::bench {

struct ListedArchive {
    std::string dir;
    std::string path;
    std::vector<std::string> names;  // in the list file's order
    std::string listText;

    // The archive is written as `fileName` in a fresh temporary folder.
    ListedArchive(int count, const std::string& fileName) {
        char tmpl[] = "/tmp/quillet-list-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/" + fileName;
        std::uint32_t seed = 2024u + static_cast<std::uint32_t>(count);
        auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
        static const char* const folders[] = {"data\\global\\items\\", "data\\global\\monsters\\",
                                              "data\\global\\ui\\Panel\\", "data\\local\\font\\"};
        for (int i = 0; i < count; ++i) {
            std::string name = folders[next() % 4];
            for (int k = 0; k < 10; ++k) name += "abcdefghijKLMNOPqrstuvwxyz"[next() % 26];
            name += "_" + std::to_string(i) + ".dat";
            names.push_back(name);
        }
        for (const std::string& name : names) listText += name + "\r\n";

        std::uint32_t hashSize = 16;
        while (hashSize < static_cast<std::uint32_t>(count) + 2) hashSize *= 2;
        test::MpqBuilder mpq(hashSize);
        for (const std::string& name : names) mpq.AddStored(name, {0x5A});
        mpq.AddStored("(listfile)", test::Bytes(listText.begin(), listText.end()));
        const test::Bytes bytes = mpq.Build();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
            std::abort();
    }
    ~ListedArchive() {
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
    ListedArchive(const ListedArchive&) = delete;
    ListedArchive& operator=(const ListedArchive&) = delete;

};

}  // namespace kq::bench
