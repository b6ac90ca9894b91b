// The report's SHA-256 against the standard's test vectors, across the lengths where the
// padding takes a block of its own.
#include "cli/sha256.h"

#include <gtest/gtest.h>

#include <string>

TEST(Sha256, MatchesTheStandardVectors) {
    struct Vector {
        std::string data;
        const char *digest;
    };
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Vector &v : vectors)
        EXPECT_EQ(tavencam::cli::sha256_hex(v.data), v.digest) << v.data.size() << " bytes";
}
