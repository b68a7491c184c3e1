// The journal's memo on the offscreen platform: the blocks shown in order, HTML or plain text, the
// oldest one dropped once the box holds its limit, while the component's event still gets them all.
#include <VOZaECF.h>
#include <VOZaECFMemoTela.h>

#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(VOZaECFMemoTela, GuardaOsUltimosBlocosEOEventoRecebeTodos)
{
    TVOZaECF ecf;
    auto tela = std::make_unique<QTextEdit>();
    auto* memo = new TVOZaECFMemoTela(tela.get());
    EXPECT_TRUE(tela->isReadOnly());
    ecf.SetMemoBobina(memo);
    ecf.SetMemoParams({"[Formato]", "HTML=0"});
    ecf.MemoLeParams();
    int recebidos = 0;
    ecf.OnBobinaAdicionaLinhas = [&](const QString&, const QString&) { ++recebidos; };

    // each block of two lines, so a block is more than one paragraph of the box
    for (int i = 1; i <= TVOZaECFMemoTela::kBlocosMantidos; ++i)
        ecf.Memo()->AdicionaLinhas(QStringLiteral("bloco %1\r\nfim %1").arg(i));
    EXPECT_EQ(memo->Blocos(), 2000);
    EXPECT_TRUE(tela->toPlainText().startsWith(QStringLiteral("bloco 1\nfim 1\nbloco 2\n")));

    ecf.Memo()->AdicionaLinhas(QStringLiteral("bloco 2001\r\nfim 2001"));
    EXPECT_EQ(memo->Blocos(), 2000);
    EXPECT_EQ(recebidos, 2001);
    const QString texto = tela->toPlainText();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("bloco 2\nfim 2\n")));
    EXPECT_TRUE(texto.endsWith(QStringLiteral("bloco 2000\nfim 2000\nbloco 2001\nfim 2001")));
    EXPECT_EQ(tela->document()->blockCount(), 4000);

    // HTML in its markup, the blank pairs kept, the line break of its end
    ecf.SetMemoParams({"[Formato]", "HTML=1"});
    ecf.MemoLeParams();
    ecf.Memo()->AdicionaLinhas(QStringLiteral("<b>um</b>  dois"));
    EXPECT_TRUE(tela->toPlainText().endsWith(QStringLiteral("fim 2001\num  dois\n")));
    EXPECT_TRUE(tela->toHtml().contains(QStringLiteral("font-weight")));

    // the box freed, the component forgets its memo
    tela.reset();
    EXPECT_EQ(ecf.MemoBobina(), nullptr);
    ecf.OnBobinaAdicionaLinhas = nullptr;
    EXPECT_FALSE(ecf.BobinaEmUso());
}

}  // namespace
