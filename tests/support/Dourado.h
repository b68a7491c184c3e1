#pragma once
// The one comparison of an output with its golden file, for every byte-exact test: receipts,
// printer streams, orders, exports and fiscal documents. A difference names the first line that
// differs, shows both sides around it with every byte readable, and leaves the text obtained in the
// temporary folder (obtido_<file>) to be read or taken over. KESTRUNOVA_GRAVAR_DADOS=1 writes the
// golden file instead, after a deliberate change of the output, for the change to be read in the diff.
#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace testsupport {

// `arquivo` is a path, or a name in the test program's folder of data (tests/<folder>/dados).
::testing::AssertionResult ConferirDourado(const QByteArray& obtido, const QString& arquivo);
// The text as UTF-8, as the golden texts are kept.
inline ::testing::AssertionResult ConferirDourado(const QString& obtido, const QString& arquivo)
{
    return ConferirDourado(obtido.toUtf8(), arquivo);
}

}  // namespace testsupport

#define EXPECT_DOURADO(obtido, arquivo) EXPECT_TRUE(testsupport::ConferirDourado((obtido), (arquivo)))
