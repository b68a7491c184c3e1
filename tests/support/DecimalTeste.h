#pragma once
// Exact decimals written as text in tables of cases; a text that is no decimal fails the test.
#include <Decimal.h>
#include <QString>
#include <gtest/gtest.h>

#include <optional>

namespace testsupport {

inline plat::Decimal D(const char* texto)
{
    bool ok = false;
    const plat::Decimal d = plat::Decimal::deTexto(QString::fromLatin1(texto), &ok);
    EXPECT_TRUE(ok) << "not a decimal: " << texto;
    return d;
}

// The same, with a null pointer for "no value".
inline std::optional<plat::Decimal> Opt(const char* texto)
{
    if (!texto)
        return std::nullopt;
    return D(texto);
}

}  // namespace testsupport
