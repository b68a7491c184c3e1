// The tax authority's rejection rules checked before sending: notes are built in the model, run
// through NotaFiscal::ValidarRegrasdeNegocios with the test's clock, and each case names the codes
// it must fail, in rule order. Keys, CNPJs, CPFs and GTINs carry check digits worked out by hand.
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovNFe.h>

#include <Relogio.h>

#include "NotaTeste.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testsupport::D;

// 43 2403 11222333000181 55 001 000001234 1 20240305: weights 2 to 9 from the right give 414,
// 414 mod 11 = 7, and 11 - 7 = 4. For model 65 the sum is 422, 422 mod 11 = 4, so 7.
const QString kChaveNFe = QStringLiteral("NFe43240311222333000181550010000012341202403054");
const QString kChaveNFCe = QStringLiteral("NFe43240311222333000181650010000012341202403057");
const QDateTime kEmissao(QDate(2024, 3, 5), QTime(8, 7, 9));

// What a case may change: the note, the component's settings and the moment the check starts.
struct Ajuste {
    TNFe& nfe;
    TConfiguracoesNFe& conf;
    QDateTime& agora;
};

struct Caso {
    const char* nome;
    std::function<void(Ajuste&)> ajustar;
    QStringList codigos;
};

class RegrasNegocios : public ::testing::Test {
protected:
    void TearDown() override { plat::DefinirRelogio(nullptr); }

    // A clean note of the model: passes every rule a minute after it was issued.
    NotaFiscal& Nota(TvovModeloDF modelo)
    {
        m_componente = std::make_unique<TVOZaNFe>();
        testsupport::Configurar(*m_componente, modelo, false, false);
        m_componente->Configuracoes().WebServices().SetAmbiente(taHomologacao);
        NotaFiscal& nota = *m_componente->NotasFiscais().Add();
        TNFe& nfe = nota.NFe();
        testsupport::Preencher(nfe);
        nfe.Ide.cNF = 20240305;
        nfe.Ide.dEmi = kEmissao;
        nfe.infNFe.ID = modelo == moNFCe ? kChaveNFCe : kChaveNFe;
        nfe.infNFe.SetVersao(4.0);
        // RS: weights 2, 9, 8, 7, 6, 5, 4, 3, 2 over 096012345 sum 179, 179 mod 11 = 3, 11 - 3 = 8.
        nfe.Emit.IE = QStringLiteral("0960123458");
        if (modelo == moNFCe)
            nfe.Dest.indIEDest = inNaoContribuinte;
        m_agora = kEmissao.addSecs(60);
        return nota;
    }

    TConfiguracoesNFe& Conf() { return m_componente->Configuracoes(); }

    // The codes of the failing rules, read from the stored text.
    QStringList Validar(NotaFiscal& nota)
    {
        plat::RelogioManual relogio(m_agora);
        plat::DefinirRelogio(&relogio);
        const bool ok = nota.ValidarRegrasdeNegocios();
        plat::DefinirRelogio(nullptr);
        QStringList linhas = nota.ErroRegrasdeNegocios().split(QStringLiteral("\r\n"));
        QStringList codigos;
        for (qsizetype i = 1; i < linhas.size(); ++i)
            if (!linhas[i].isEmpty())
                codigos << linhas[i].left(3);
        EXPECT_EQ(ok, codigos.isEmpty());
        return codigos;
    }

    void Rodar(TvovModeloDF modelo, const std::vector<Caso>& casos)
    {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(caso.nome);
            NotaFiscal& nota = Nota(modelo);
            Ajuste a{nota.NFe(), Conf(), m_agora};
            caso.ajustar(a);
            const QStringList codigos = Validar(nota);
            EXPECT_EQ(codigos, caso.codigos) << caso.nome << ": " << nota.ErroRegrasdeNegocios().toStdString();
        }
    }

    std::unique_ptr<TVOZaNFe> m_componente;
    QDateTime m_agora;
};

}  // namespace

TEST_F(RegrasNegocios, NotaSemProblemaPassa)
{
    for (TvovModeloDF modelo : {moNFe, moNFCe}) {
        NotaFiscal& nota = Nota(modelo);
        EXPECT_TRUE(Validar(nota).isEmpty()) << nota.ErroRegrasdeNegocios().toStdString();
        EXPECT_TRUE(nota.ErroRegrasdeNegocios().isEmpty());
    }
}

TEST_F(RegrasNegocios, DuasFalhasDaoCabecalhoEMensagensEmOrdem)
{
    NotaFiscal& nota = Nota(moNFe);
    nota.NFe().Dest.xNome.clear();
    nota.NFe().infNFe.SetVersao(3.0);
    nota.NFe().pag.Clear();
    // A version below 4 also leaves out every version-4 rule of the items and the payments.
    EXPECT_EQ(Validar(nota), (QStringList{QStringLiteral("701"), QStringLiteral("724")}));
    EXPECT_EQ(nota.ErroRegrasdeNegocios().toStdString(), QStringLiteral("Erro(s) nas Regras de negócios da nota: 1234\r\n"
                                                          "701-Rejeição: Versão inválida\r\n"
                                                          "724-Rejeição: NF-e sem o nome do destinatário\r\n").toStdString());
}

TEST_F(RegrasNegocios, AListaJuntaOsTextosDasNotasQueFalham)
{
    NotaFiscal& primeira = Nota(moNFe);
    primeira.NFe().Dest.xNome.clear();
    TNotasFiscais& lista = m_componente->NotasFiscais();
    NotaFiscal& boa = *lista.Add();
    NotaFiscal& terceira = *lista.Add();
    for (NotaFiscal* n : {&boa, &terceira}) {
        n->NFe().Assign(primeira.NFe());
        n->NFe().Dest.xNome = QStringLiteral("CLIENTE EXEMPLO");
    }
    terceira.NFe().Dest.EnderDest.xLgr = QStringLiteral("  ");

    plat::RelogioManual relogio(m_agora);
    plat::DefinirRelogio(&relogio);
    QString erros;
    EXPECT_FALSE(lista.ValidarRegrasdeNegocios(erros));
    EXPECT_TRUE(boa.ErroRegrasdeNegocios().isEmpty());
    EXPECT_EQ(erros.toStdString(), QStringLiteral("Erro(s) nas Regras de negócios da nota: 1234\r\n"
                                    "724-Rejeição: NF-e sem o nome do destinatário\r\n\r\n"
                                    "Erro(s) nas Regras de negócios da nota: 1234\r\n"
                                    "726-Rejeição: NF-e sem a informação de endereço do destinatário\r\n\r\n").toStdString());
}
