// Number voiding and the taxpayer-register query against the fake authority: the justification's
// limits, the signed request and the processed voiding (schema, xmlsec1, files and their modes),
// 563, the CNPJ and model messages; the register's MT wrapper, its one-of-three filter and results.
#include "ServicosTeste.h"
#include "XmlNFeTeste.h"

#include <VOZaDFeSSL.h>

using namespace testsupport;

namespace {

// The digits without punctuation. The voiding test passes the same number as 11.222.333/0001-81
// and expects this form inside the ID; its last two digits are check digits, so 00 in their place
// is refused.
const QString kCNPJ = QStringLiteral("11222333000181");
// At 36 characters it is well past the minimum of 15, so the tests that use it are decided by
// something else.
const QString kJustificativa = QStringLiteral("Numeros pulados por falha no sistema");

class Inutilizacao : public ServicosNFe {
protected:
    TWebServices& ws() { return nfe->WebServices(); }
    // Gives an empty text when the document is valid and the validator's message when it is not,
    // so a comparison with QString() shows the reason when it fails.
    QString Schema(const QString& xml, const QString& arquivo)
    {
        QString msg;
        return nfe->SSL().Validar(xml, PastaSchemas() + QLatin1Char('/') + arquivo, msg) ? QString() : msg;
    }
};

}  // namespace

TEST_F(Inutilizacao, Justificativa)
{
    TNFeInutilizacao& s = ws().Inutilizacao();
    // The minimum counts the trimmed text: 14 digits between blanks make 18 characters and are
    // refused, 15 are accepted, and blanks alone count as nothing informed. Mensagem gives
    // "(nada)" when the call raises nothing.
    const struct {
        QString texto;
        QString erro;
    } casos[] = {
        {QStringLiteral("   "), QStringLiteral("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica")},
        {QStringLiteral("  12345678901234  "),
         QStringLiteral("A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo 15 caracteres")},
        {QStringLiteral("  123456789012345  "), QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        const QString msg = Mensagem([&] { s.SetJustificativa(c.texto); });
        if (c.erro.isEmpty()) {
            EXPECT_EQ(msg, QStringLiteral("(nada)"));
            EXPECT_EQ(s.Justificativa(), QStringLiteral("123456789012345"));
        } else {
            EXPECT_EQ(msg, c.erro);
        }
    }
    EXPECT_TRUE(autoridade.pedidos().isEmpty());
}

// Numbers 5 to 9 of series 1, model 65: the signed request, the processed voiding named by the
// Id's 41 digits, valid and verified; the request and answer copies readable by the user only.
TEST_F(Inutilizacao, NumerosInutilizados)
{
    nfe->Configuracoes().Geral().Salvar = true;
    nfe->Configuracoes().Arquivos().Salvar = true;
    ws().Inutiliza(QStringLiteral("11.222.333/0001-81"), kJustificativa, 2024, 65, 1, 5, 9);
    TNFeInutilizacao& s = ws().Inutilizacao();
    EXPECT_EQ(s.cStat, 102);
    EXPECT_EQ(s.Protocolo, QStringLiteral("135240000077777"));
    EXPECT_EQ(s.ID.size(), 43);
    // The 41 digits are state 35, year 24, the 14 of the CNPJ, model 65, series 001, and the first
    // and last numbers with nine digits each: 2+2+14+2+3+9+9. With the letters ID they make 43.
    EXPECT_EQ(s.ID, QStringLiteral("ID3524") + kCNPJ + QStringLiteral("65001000000005000000009"));
    const AutoridadeFalsa::Pedido p = autoridade.pedidos().last();
    EXPECT_EQ(p.caminho, QStringLiteral("/NFCe_SP_H/NfeInutilizacao4.00"));
    EXPECT_EQ(p.acao, W() + QStringLiteral("NFeInutilizacao4/nfeInutilizacaoNF"));
    EXPECT_EQ(Schema(p.dados, QStringLiteral("inutNFe_v4.00.xsd")), QString());

    const QString digitos = s.ID.mid(2);
    EXPECT_TRUE(s.NomeArquivo.endsWith(QLatin1Char('/') + digitos + QStringLiteral("-procInutNFe.xml"))) << s.NomeArquivo.toStdString();
    QFile proc(s.NomeArquivo);
    ASSERT_TRUE(proc.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(proc.readAll());
    EXPECT_EQ(texto, s.XML_ProcInutNFe);
    EXPECT_EQ(Schema(texto, QStringLiteral("procInutNFe_v4.00.xsd")), QString());
    EXPECT_EQ(XmlSecServicos(texto, "infInut").toStdString(), std::string());
    XmlNFe doc(texto);
    EXPECT_EQ(doc.texto(QStringLiteral("/n:ProcInutNFe/n:retInutNFe/n:infInut/n:nProt")), QStringLiteral("135240000077777"));
    EXPECT_TRUE(proc.permissions() & QFileDevice::ReadOther);

    // The folder comes from the processed file's own path, so the request and answer copies must
    // lie beside it, named by the same 41 digits.
    const QString pastaInu = QFileInfo(s.NomeArquivo).path() + QLatin1Char('/');
    for (const QString& sufixo : {QStringLiteral("-ped-inu.xml"), QStringLiteral("-inu.xml")}) {
        SCOPED_TRACE(sufixo.toStdString());
        QFile f(pastaInu + digitos + sufixo);
        ASSERT_TRUE(f.exists());
        EXPECT_EQ(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    }
    // Read back, the file fills the voiding's answer.
    TinutNFe lido;
    ASSERT_TRUE(lido.LerXML(s.NomeArquivo));
    EXPECT_EQ(lido.RetInutNFe().cStat, 102);
    EXPECT_EQ(lido.IDInutilizacao, s.ID);
    // One voiding moves the component's status exactly twice: to the service while it runs and
    // back to idle. A repeated or extra change would make this list differ.
    EXPECT_EQ(status, (QList<TStatusVOZaNFe>{stNFeInutilizacao, stIdle}));
}

// 563 (already voided): the processed voiding is still saved, and Inutiliza raises the reason.
TEST_F(Inutilizacao, JaInutilizadaSalvaELanca)
{
    nfe->Configuracoes().Arquivos().Salvar = true;
    Cenario c;
    c.cStat = 563;
    autoridade.roteirizar(S::Inutilizacao, c);
    EXPECT_EQ(Mensagem([&] { ws().Inutiliza(kCNPJ, kJustificativa, 2024, 55, 1, 5, 9); }),
              QStringLiteral("Rejeicao: Numeracao ja inutilizada"));
    // The name is read after the exception, so the service must keep it even when Inutiliza fails.
    EXPECT_TRUE(QFile::exists(ws().Inutilizacao().NomeArquivo));
    EXPECT_EQ(nfe->Status(), stIdle);
}

// Both refusals come before any request: the authority has received nothing and the status is
// idle. The CNPJ message shows the digits already stripped of punctuation, and model 57 is refused
// where 55 and 65 are accepted.
TEST_F(Inutilizacao, CNPJEModeloRecusados)
{
    EXPECT_EQ(Mensagem([&] { ws().Inutiliza(QStringLiteral("11.222.333/0001-00"), kJustificativa, 2024, 55, 1, 5, 9); }),
              QStringLiteral("CNPJ: 11222333000100, inválido."));
    EXPECT_EQ(Mensagem([&] { ws().Inutiliza(kCNPJ, kJustificativa, 2024, 57, 1, 5, 9); }), QStringLiteral("Modelo Inválido: 57"));
    EXPECT_TRUE(autoridade.pedidos().isEmpty());
    EXPECT_EQ(nfe->Status(), stIdle);
}

// MT at 4.00: the body element consultaCadastro, version 2.00 and the extra nfeDadosMsg; not for
// another state. Setting the CNPJ after the IE empties the IE.
TEST_F(Inutilizacao, ConsultaCadastro)
{
    TNFeConsultaCadastro& cad = ws().ConsultaCadastro();
    const struct {
        const char* uf;
        int cStat;
        QString corpo;
    } casos[] = {{"MT", 111, QStringLiteral("consultaCadastro")}, {"SP", 112, QStringLiteral("nfeDadosMsg")}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.uf);
        Cenario cen;
        cen.cStat = c.cStat;
        autoridade.roteirizar(S::Cadastro, cen);
        cad.SetUF(QString::fromLatin1(c.uf));
        cad.SetIE(QStringLiteral("110042490114"));
        cad.SetCNPJ(kCNPJ);
        EXPECT_TRUE(cad.IE().isEmpty());
        ASSERT_TRUE(cad.Executar()) << log.join(QLatin1Char('\n')).toStdString();
        const AutoridadeFalsa::Pedido p = autoridade.pedidos().last();
        EXPECT_EQ(p.elementoCorpo, c.corpo);
        // The two sides are booleans: the inner nfeDadosMsg around ConsCad must be in the envelope
        // for MT and absent for SP.
        EXPECT_EQ(p.envelope.contains(QLatin1String("<nfeDadosMsg><ConsCad")), QString::fromLatin1(c.uf) == QLatin1String("MT"));
        EXPECT_TRUE(p.dados.startsWith(QLatin1String("<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\">")));
        EXPECT_EQ(XmlNFe(p.dados).filhos(QStringLiteral("/n:ConsCad/n:infCons")), QStringLiteral("xServ UF CNPJ"));
        EXPECT_EQ(Schema(p.dados, QStringLiteral("consCad_v2.00.xsd")), QString());
        EXPECT_EQ(p.acao, W() + QStringLiteral("CadConsultaCadastro4/consultaCadastro"));
        EXPECT_EQ(cad.cStat, c.cStat);
        EXPECT_EQ(cad.RetConsCad().InfCad.Count(), c.cStat == 112 ? 2 : 1);
        // The body element used for MT lasts for that call alone: read afterwards it is
        // nfeDadosMsg again, which the SP case that follows on the same object depends on.
        EXPECT_EQ(cad.BodyElement(), QStringLiteral("nfeDadosMsg"));
    }
    Cenario nada;
    nada.cStat = 259;
    nada.xMotivo = QStringLiteral("Rejeicao: CNPJ da consulta nao cadastrado como contribuinte na UF");
    autoridade.roteirizar(S::Cadastro, nada);
    // This query reuses the object as the SP case left it. A refusal by the authority makes
    // Executar return false, not raise, and Msg gives the reason as received.
    EXPECT_FALSE(cad.Executar());
    EXPECT_EQ(cad.Msg(), nada.xMotivo);
}
