#pragma once
// Byte streams as readable text in test failures: printable ASCII as is, everything else as \xNN.
#include <QByteArray>
#include <cstdio>
#include <string>

namespace testsupport {

inline std::string Dump(const QByteArray& b)
{
    std::string r;
    for (char c : b) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && u != '\\') {
            r += c;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            r += buf;
        }
    }
    return r;
}

}  // namespace testsupport

#define EXPECT_BYTES(atual, esperado) EXPECT_EQ(testsupport::Dump(atual), testsupport::Dump(esperado))
