// The writer's text, its alert lines and its TXT rendering for notes of every group, NF-e and
// NFC-e, option by option, with texts to filter and escape and decimals of every scale, compared
// byte for byte with the files in dados/escritor/. Those files were written by the writer before it
// stopped building each field through QVariant and temporaries; KESTRUNOVA_GRAVAR_DADOS=1 writes them
// instead of comparing.
#include "NotaCompleta.h"

#include <VOZaDFeUtil.h>
#include <vovNFeW.h>

#include <QDir>
#include <QFile>
#include <Dourado.h>
#include <gtest/gtest.h>

#include <functional>

using namespace testsupport;

namespace {

class vovNFeWBytes : public ::testing::Test {
protected:
    void SetUp() override { TimeZoneConfGlobal().SetModoDeteccao(tzVOV); }
    void TearDown() override { TimeZoneConfGlobal().SetModoDeteccao(tzSistema); }
};

// Texts the filter changes (blanks at the ends and inside, line breaks, tabs, accents, characters
// beyond Latin-1, the five characters to escape) and values at the edges of their rules.
void Estranha(TNFe& nfe)
{
    nfe.Ide.natOp = QStringLiteral("  VENDA  DE\tMERCADORIA \r\n");
    nfe.Emit.xNome = QStringLiteral("  Açougue & Cia <Ltda> \"Ótimo\" 'já'  ");
    nfe.Emit.xFant = QStringLiteral("Café\tdo\r\nZé — € ½ ÿ");
    nfe.Emit.EnderEmit.nro = QStringLiteral("7");
    nfe.Emit.EnderEmit.xCpl = QStringLiteral(" ");
    nfe.Emit.EnderEmit.CEP = 123;
    nfe.Emit.IEST = QStringLiteral("1");
    nfe.Dest.CNPJCPF = QStringLiteral("123");
    nfe.Dest.xNome = QString();
    nfe.Dest.Email = QString(70, QLatin1Char('e'));
    for (qsizetype i = 0; i < nfe.Det.Count(); ++i) {
        TProd& p = nfe.Det[i].Prod;
        p.xProd = i == 0 ? QString(130, QLatin1Char('X')) : QStringLiteral(" Pizza 🍕 \u00A0 & <queijo> ") + QString::number(i);
        p.qCom = i == 0 ? D("1.23456789") : D("0.00005");
        p.vProd = i == 0 ? D("-0.005") : D("123456789012.995");
        p.vUnCom = 0.1 + 0.2;
        p.vUnTrib = 1e-7;
        p.vDesc = D("0.0049999");
        p.vOutro = D("7");
        p.cEAN = QStringLiteral("7891234567890");
        nfe.Det[i].infAdProd = QStringLiteral("linha 1\nlinha 2;  fim ");
        nfe.Det[i].Imposto.ICMS.pICMS = D("18.00005");
        nfe.Det[i].Imposto.ICMS.vBC = D("99999999999999.999");
    }
    nfe.Total.ICMSTot.vNF = D("123456789012.995");
    nfe.Total.ICMSTot.vDesc = D("-1.5");
    nfe.InfAdic.infCpl = QStringLiteral("Obrigado!\r\nVolte sempre; mesa 12\n  fim  ");
    nfe.InfAdic.infAdFisco = QStringLiteral("&amp; já escapado");
}

struct Caso {
    const char* nome;
    std::function<void(TNFe&)> nota;
    std::function<void(TNFeW&)> opcoes;
};

QString Escrito(TNFeW& w, bool ok)
{
    return QStringLiteral("--- xml ---\n") + w.Gerador.ArquivoFormatoXML + QStringLiteral("\n--- alertas (%1) ---\n").arg(ok ? 0 : 1)
           + w.Gerador.ListaDeAlertas.join(QLatin1Char('\n')) + QStringLiteral("\n--- txt ---\n") + w.Gerador.ArquivoFormatoTXT
           + QLatin1Char('\n');
}

TEST_F(vovNFeWBytes, OsMesmosBytesDeAntes)
{
    const auto nada = [](auto&) {};
    const auto versao = [](double v) { return [v](TNFe& n) { n.infNFe.SetVersao(v); }; };
    const Caso casos[] = {
        {"completa", nada, nada},
        {"identada", nada, [](TNFeW& w) { w.Gerador.Opcoes.IdentarXML = true; }},
        {"estranha-sem-filtro", Estranha,
         [](TNFeW& w) {
             w.Gerador.Opcoes.RetirarAcentos = false;
             w.Gerador.Opcoes.RetirarEspacos = false;
         }},
        {"decimais-suprimidos-virgula", nada,
         [](TNFeW& w) {
             w.Gerador.Opcoes.SuprimirDecimais = true;
             w.Gerador.Opcoes.DecimalChar = QLatin1Char(',');
         }},
        {"estranha-tag-vazia-longa", Estranha, [](TNFeW& w) { w.Gerador.Opcoes.TagVaziaNoFormatoResumido = false; }},
        {"txt", nada, [](TNFeW& w) { w.Opcoes.GerarTXTSimultaneamente = true; }},
        {"somente-validar", Estranha, [](TNFeW& w) { w.Gerador.Opcoes.SomenteValidar = true; }},
        {"versao-3.10", versao(3.10), [](TNFeW& w) { w.Opcoes.GerarTXTSimultaneamente = true; }},
        {"versao-2.00", versao(2.00), nada},
        {"estranha", Estranha, [](TNFeW& w) { w.Opcoes.ValidarInscricoes = true; }},
        {"estranha-identada-sem-filtro", Estranha,
         [](TNFeW& w) {
             w.Gerador.Opcoes.IdentarXML = true;
             w.Gerador.Opcoes.RetirarAcentos = false;
             w.Gerador.Opcoes.RetirarEspacos = false;
             w.Gerador.Opcoes.TagVaziaNoFormatoResumido = false;
         }},
        {"estranha-decimais-suprimidos", Estranha,
         [](TNFeW& w) {
             w.Gerador.Opcoes.SuprimirDecimais = true;
             w.Opcoes.AjustarTagNro = false;
             w.Opcoes.GerarTXTSimultaneamente = true;
         }},
    };
    for (const bool nfce : {false, true}) {
        for (const Caso& c : casos) {
            const QString nome = QStringLiteral("%1-%2.txt").arg(nfce ? QStringLiteral("nfce") : QStringLiteral("nfe"), QString::fromLatin1(c.nome));
            SCOPED_TRACE(nome.toStdString());
            TNFe nfe;
            PreencherCompleta(nfe, nfce);
            nfe.infNFe.SetVersao(4.00);
            c.nota(nfe);
            TNFeW w(nfe);
            w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
            w.IdCSRT = 1;
            c.opcoes(w);
            const bool ok = w.GerarXml();
            // Twice with the same writer: nothing of the first pass may leak into the second.
            const QString primeira = Escrito(w, ok);
            const bool ok2 = w.GerarXml();
            EXPECT_EQ(Escrito(w, ok2).toStdString(), primeira.toStdString());
            EXPECT_DOURADO(primeira, QStringLiteral("escritor/") + nome);
        }
    }
}

}  // namespace
