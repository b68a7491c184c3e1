// Qt's own dialogs speak Brazilian Portuguese once the program's translations are in.
#include <Aplicacao.h>

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

TEST(Aplicacao, TextosDoProprioQtEmPortugues)
{
    QTranslator* t = plat::InstalarTraducoesQt();
    ASSERT_NE(t, nullptr) << "traduções do Qt (qt6-translations-l10n) ausentes";
    // The file dialog of the IBPT import and the scale export, and the standard buttons.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Procurar em:"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    QCoreApplication::removeTranslator(t);
    delete t;
}

}  // namespace
