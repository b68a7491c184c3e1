#pragma once
// Exact decimals written as text in tables of cases; a text that is no decimal fails the test.
#include <Decimal.h>
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

inline plat::Decimal D(const char* texto)
{
    bool ok = false;
    const plat::Decimal d = plat::Decimal::deTexto(QString::fromLatin1(texto), &ok);
    EXPECT_TRUE(ok) << "not a decimal: " << texto;
    return d;
}

}  // namespace testsupport
