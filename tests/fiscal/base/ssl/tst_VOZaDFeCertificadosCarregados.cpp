// The certificates this process keeps loaded: one parse per file and password while the file is the
// same, a new parse for a file rewritten under the same name and for another password, a refused
// password refused again every time and kept nowhere, PFX bytes given as such, and components made
// one after the other signing alike, each freeing only its own references.
#include "CertificadosTeste.h"

#include <VOZaDFeCertificadosCarregados.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

using namespace certteste;

namespace {

const QString kSenhaErrada = QStringLiteral("Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada");

TCacheCertificados& Cache() { return TCacheCertificados::Processo(); }

// How many PFX parses the call made.
quint64 Interpretacoes(const std::function<void()>& f)
{
    const quint64 antes = Cache().Interpretacoes();
    f();
    return Cache().Interpretacoes() - antes;
}

struct Detalhes {
    QString serie, sujeito, emissor, cnpj, der;
    QDateTime vencimento;
    bool operator==(const Detalhes&) const = default;
};

Detalhes DetalhesDe(TDFeSSL& ssl)
{
    return {ssl.CertNumeroSerie(), ssl.CertSubjectName(), ssl.CertIssuerName(), ssl.CertCNPJ(),
            ssl.DadosCertificado().DERBase64, ssl.CertDataVenc()};
}

// A facade on the PFX file with the password.
std::unique_ptr<TDFeSSL> Facade(const QString& arquivo, const QByteArray& senha = SENHA)
{
    auto ssl = std::make_unique<TDFeSSL>();
    Configurar(*ssl);
    ssl->SetArquivoPFX(arquivo);
    ssl->SetSenha(senha);
    return ssl;
}

// Writes the bytes over the file in place (same inode) or as a new file under the same name, padded
// to one size (the reader stops at the end of the PFX): only the bytes tell one file from the other.
void Regravar(const QString& arquivo, QByteArray bytes, bool noLugar)
{
    ASSERT_LT(bytes.size(), 8192);
    bytes.append(QByteArray(8192 - bytes.size(), '\0'));
    if (!noLugar) {
        ASSERT_TRUE(QFile::remove(arquivo));
    }
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace

TEST(VOZaDFeCertificadosCarregados, MesmoArquivoESenhaDaoAMesmaChave)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("loja.pfx"));
    ASSERT_TRUE(QFile::copy(Arquivo(QStringLiteral("empresa.pfx")), arquivo));
    const QByteArray entrada = QByteArrayLiteral("<SignedInfo>loja</SignedInfo>");

    std::unique_ptr<TDFeSSL> primeira = Facade(arquivo);
    EXPECT_EQ(Interpretacoes([&] { primeira->CarregarCertificado(); }), 1u);
    const Detalhes lidos = DetalhesDe(*primeira);
    const QByteArray assinatura = primeira->CalcHash(entrada, dgstSHA256, outBinary, true);
    // Freeing a component lets go of its references only: the next one signs with the same key.
    primeira.reset();
    for (int vez = 0; vez < 3; ++vez) {
        std::unique_ptr<TDFeSSL> ssl = Facade(arquivo);
        EXPECT_EQ(Interpretacoes([&] { ssl->CarregarCertificado(); }), 0u) << vez;
        EXPECT_TRUE(DetalhesDe(*ssl) == lidos) << vez;
        EXPECT_EQ(ssl->CalcHash(entrada, dgstSHA256, outBinary, true), assinatura) << vez;
        // Unloaded and loaded again, as after checking a signature: the bytes it now holds.
        ssl->DescarregarCertificado();
        EXPECT_EQ(Interpretacoes([&] { ssl->CarregarCertificado(); }), 0u) << vez;
        EXPECT_EQ(ssl->CalcHash(entrada, dgstSHA1, outBinary, true).size(), 256) << vez;
    }
    const plat::EstadoArquivo marca = plat::EstadoDe(arquivo);
    EXPECT_EQ(Cache().ProcurarArquivo(arquivo, marca, SENHA), Cache().ProcurarArquivo(arquivo, marca, SENHA));
    EXPECT_TRUE(Cache().ProcurarArquivo(arquivo, marca, SENHA));
    EXPECT_FALSE(Cache().ProcurarArquivo(arquivo, marca, "outra"));
}

TEST(VOZaDFeCertificadosCarregados, ArquivoRegravadoOuOutraSenhaCarregamDeNovo)
{
    const QByteArray empresa = Ler(Arquivo(QStringLiteral("empresa.pfx")));
    const QByteArray outra = Ler(Arquivo(QStringLiteral("vencido.pfx")));
    for (const bool noLugar : {true, false}) {
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("loja.pfx"));
        Regravar(arquivo, empresa, true);
        EXPECT_EQ(Interpretacoes([&] { Facade(arquivo)->CarregarCertificado(); }), 1u) << noLugar;
        EXPECT_EQ(Interpretacoes([&] { Facade(arquivo)->CarregarCertificado(); }), 0u) << noLugar;

        // Another certificate under the same name, at once (within the file clock's tick).
        Regravar(arquivo, outra, noLugar);
        std::unique_ptr<TDFeSSL> ssl = Facade(arquivo);
        EXPECT_EQ(Interpretacoes([&] { ssl->CarregarCertificado(); }), 1u) << noLugar;
        EXPECT_EQ(ssl->CertRazaoSocial(), QStringLiteral("EMPRESA VENCIDA LTDA")) << noLugar;
        EXPECT_EQ(Interpretacoes([&] { Facade(arquivo)->CarregarCertificado(); }), 0u) << noLugar;

        // Back to the first one.
        Regravar(arquivo, empresa, noLugar);
        ssl = Facade(arquivo);
        ssl->CarregarCertificado();
        EXPECT_EQ(ssl->CertRazaoSocial(), QStringLiteral("EMPRESA TESTE LTDA")) << noLugar;
    }

    // Another password that opens the same file: the password given is the one that opened it.
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("loja.pfx"));
    const Saida s = Executar(QStringLiteral("openssl"),
                             {QStringLiteral("pkcs12"), QStringLiteral("-in"), Arquivo(QStringLiteral("empresa.pfx")),
                              QStringLiteral("-passin"), QStringLiteral("pass:") + QString::fromLatin1(SENHA),
                              QStringLiteral("-nodes"), QStringLiteral("-out"), dir.filePath(QStringLiteral("aberto.pem"))});
    ASSERT_EQ(s.rc, 0) << s.err.toStdString();
    const Saida s2 = Executar(QStringLiteral("openssl"),
                              {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"),
                               dir.filePath(QStringLiteral("aberto.pem")), QStringLiteral("-passout"),
                               QStringLiteral("pass:Segunda-Senha"), QStringLiteral("-out"), arquivo});
    ASSERT_EQ(s2.rc, 0) << s2.err.toStdString();
    EXPECT_EQ(Interpretacoes([&] { Facade(arquivo, "Segunda-Senha")->CarregarCertificado(); }), 1u);
    EXPECT_EQ(Interpretacoes([&] {
                  EXPECT_EQ(MensagemErro([&] { Facade(arquivo, SENHA)->CarregarCertificado(); }), kSenhaErrada);
              }),
              1u);
    EXPECT_EQ(Interpretacoes([&] { Facade(arquivo, "Segunda-Senha")->CarregarCertificado(); }), 0u);
}

// A file older than its clock's tick is known by its state alone; rewritten, it is read again.
TEST(VOZaDFeCertificadosCarregados, ArquivoAntigoConhecidoPeloEstado)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("loja.pfx"));
    Regravar(arquivo, Ler(Arquivo(QStringLiteral("empresa.pfx"))), true);
    EXPECT_EQ(Interpretacoes([&] { Facade(arquivo)->CarregarCertificado(); }), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ(Interpretacoes([&] { Facade(arquivo)->CarregarCertificado(); }), 0u);
    EXPECT_EQ(Interpretacoes([&] { Facade(arquivo)->CarregarCertificado(); }), 0u);
    Regravar(arquivo, Ler(Arquivo(QStringLiteral("vencido.pfx"))), true);
    std::unique_ptr<TDFeSSL> ssl = Facade(arquivo);
    EXPECT_EQ(Interpretacoes([&] { ssl->CarregarCertificado(); }), 1u);
    EXPECT_EQ(ssl->CertDataVenc().toUTC().date(), QDate(1999, 12, 31));
}

TEST(VOZaDFeCertificadosCarregados, SenhaErradaRecusadaSempreENadaGuardado)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("loja.pfx"));
    ASSERT_TRUE(QFile::copy(Arquivo(QStringLiteral("empresa.pfx")), arquivo));
    const QByteArray bytes = Ler(arquivo);
    const QByteArray danificado = Ler(Arquivo(QStringLiteral("danificado.pfx")));
    const struct {
        const char* caso;
        std::function<void(TDFeSSL&)> configurar;
    } casos[] = {
        {"arquivo, senha errada", [&](TDFeSSL& s) { s.SetArquivoPFX(arquivo); s.SetSenha("errada"); }},
        {"arquivo, sem senha", [&](TDFeSSL& s) { s.SetArquivoPFX(arquivo); s.SetSenha(QByteArray()); }},
        {"bytes, senha errada", [&](TDFeSSL& s) { s.SetDadosPFX(bytes); s.SetSenha("errada"); }},
        {"bytes danificados", [&](TDFeSSL& s) { s.SetDadosPFX(danificado); }},
    };
    for (const auto& c : casos) {
        const int antes = Cache().Quantidade();
        for (int vez = 0; vez < 3; ++vez) {
            TDFeSSL ssl;
            Configurar(ssl);
            c.configurar(ssl);
            EXPECT_EQ(Interpretacoes([&] { EXPECT_EQ(MensagemErro([&] { ssl.CarregarCertificado(); }), kSenhaErrada); }), 1u)
                << c.caso << " " << vez;
            EXPECT_FALSE(ssl.CertificadoLido()) << c.caso;
        }
        EXPECT_EQ(Cache().Quantidade(), antes) << c.caso;
    }
    // The right password after the wrong ones.
    std::unique_ptr<TDFeSSL> ssl = Facade(arquivo);
    ssl->CarregarCertificado();
    EXPECT_EQ(ssl->CertCNPJ(), QStringLiteral("11222333000181"));
}

TEST(VOZaDFeCertificadosCarregados, BytesDadosCarregadosUmaVez)
{
    const QByteArray empresa = Ler(Arquivo(QStringLiteral("icp-pessoa.pfx")));
    const QByteArray outra = Ler(Arquivo(QStringLiteral("empresa-legacy.pfx")));
    auto carregar = [](const QByteArray& pfx) {
        auto ssl = std::make_unique<TDFeSSL>();
        Configurar(*ssl);
        // A copy of its own: the bytes decide, not the buffer.
        ssl->SetDadosPFX(QByteArray(pfx.constData(), pfx.size()));
        ssl->SetSenha(SENHA);
        ssl->CarregarCertificado();
        return ssl;
    };
    Cache().Limpar();
    EXPECT_EQ(Interpretacoes([&] { carregar(empresa); }), 1u);
    EXPECT_EQ(Interpretacoes([&] { EXPECT_EQ(carregar(empresa)->CertCNPJ(), QStringLiteral("52998224725")); }), 0u);
    EXPECT_EQ(Interpretacoes([&] { EXPECT_EQ(carregar(outra)->CertRazaoSocial(), QStringLiteral("EMPRESA TESTE LTDA")); }), 1u);
    EXPECT_EQ(Interpretacoes([&] { carregar(outra); }), 0u);
}

// Two components made one after the other sign the same document to the same bytes, and so does one
// that parses the file anew.
TEST(VOZaDFeCertificadosCarregados, ComponentesSeguidosAssinamIgual)
{
    const QString nfce = Fixture("nfce.xml");
    auto assinar = [&] {
        std::unique_ptr<TDFeSSL> ssl = Facade(Arquivo(QStringLiteral("empresa.pfx")));
        const QString assinado = ssl->Assinar(nfce, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        QString msg;
        EXPECT_TRUE(ssl->VerificarAssinatura(assinado, msg, QStringLiteral("infNFe"))) << msg.toStdString();
        return assinado;
    };
    Cache().Limpar();
    QString primeira;
    EXPECT_EQ(Interpretacoes([&] { primeira = assinar(); }), 1u);
    EXPECT_TRUE(primeira.contains(QLatin1String("<SignatureValue>")));
    QString segunda;
    EXPECT_EQ(Interpretacoes([&] { segunda = assinar(); }), 0u);
    EXPECT_EQ(segunda, primeira);
    Cache().Limpar();
    EXPECT_EQ(assinar(), primeira);
}
