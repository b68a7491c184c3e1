// The fake SAT device that the SAT component's tests load: its entry points by name (and the build
// without ExtrairLogs), every command's answer read by the system's answer parser, the authorised
// CF-e and cancellation read by the system's readers, the faults, the lock and the activation code,
// the state surviving a killed process, and a call record without secrets.
#include <CaminhosTeste.h>
#include "CFeTeste.h"

#include <SATFalso.h>
#include <DocumentoSATFalso.h>

#include <VOZaSATResposta.h>
#include <VOZaSATStatus.h>
#include <vovCFe.h>
#include <vovCFeCanc.h>
#include <vovRede.h>

#include <csignal>
#include <cstdint>
#include <dlfcn.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace cfeteste;
using satfalso::TFalha;
using satfalso::TSATFalso;
using satfalso::TTipoFalha;

namespace {

using TSoSessao = const char*(std::int32_t);
using TComAtivacao = const char*(std::int32_t, const char*);
using TUmTexto = const char*(std::int32_t, const char*, const char*);
using TDoisTextos = const char*(std::int32_t, const char*, const char*, const char*);
using TAtivar = const char*(std::int32_t, std::int32_t, const char*, const char*, std::int32_t);
using TConsultarSessao = const char*(std::int32_t, const char*, std::int32_t);
using TTrocar = const char*(std::int32_t, const char*, std::int32_t, const char*, const char*);

// The names are looked up as exported symbols, so a spelling here is the exact symbol the library
// must export. PontosDeEntrada walks this table twice, once for the full build and once for the
// build that lacks ExtrairLogs.
const char* const kEntradas[] = {
    "AssociarAssinatura", "AtivarSAT", "AtualizarSoftwareSAT", "BloquearSAT", "CancelarUltimaVenda",
    "ComunicarCertificadoICPBRASIL", "ConfigurarInterfaceDeRede", "ConsultarNumeroSessao", "ConsultarSAT",
    "ConsultarStatusOperacional", "DesbloquearSAT", "EnviarDadosVenda", "ExtrairLogs", "TesteFimAFim",
    "TrocarCodigoDeAtivacao",
};

// The code a new fixture's device accepts without any set-up; a test that calls
// DefinirCodigoAtivacao must stop using the helpers that default to it.
const char* const kAtivacao = "12345678";

// The library loaded as the device binding loads it.
class TBiblioteca {
public:
    // RTLD_NOW resolves every undefined function at load, so a broken dependency shows here and
    // not in the middle of a test. RTLD_LOCAL keeps the entry points out of the global scope,
    // which matters when two builds exporting the same names are open together. A failed load
    // leaves m_h null and its reason in dlerror.
    explicit TBiblioteca(const std::string& caminho = satfalso::CaminhoBiblioteca())
        : m_h(dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
    }
    // dlclose gives back the one reference this object's dlopen took. Several objects on the same
    // path share one loaded library, which stays while another of them still holds it.
    ~TBiblioteca()
    {
        if (m_h)
            dlclose(m_h);
    }
    bool Carregada() const { return m_h != nullptr; }
    // Null means either that nothing was loaded or that the name isn't exported; check Carregada
    // first to tell the two apart.
    void* Simbolo(const char* nome) const { return m_h ? dlsym(m_h, nome) : nullptr; }
    // F is a function type, not a pointer type, and has to match the exported signature: dlsym
    // carries no type, so neither the compiler nor the loader notices a wrong alias. A missing
    // name gives a null function pointer, which must not be called.
    template <class F>
    F* Funcao(const char* nome) const
    {
        return reinterpret_cast<F*>(Simbolo(nome));
    }

    // The answer copied at once, as the binding does; none for a null pointer.
    static std::optional<std::string> Copia(const char* r) { return r ? std::optional<std::string>(r) : std::nullopt; }

    // The activation code can be replaced so that a test can send a wrong or a changed one. An
    // empty optional means the device returned a null pointer, which differs from an empty answer.
    std::optional<std::string> Venda(int sessao, const std::string& dados, const char* ativacao = kAtivacao) const
    {
        return Copia(Funcao<TUmTexto>("EnviarDadosVenda")(sessao, ativacao, dados.c_str()));
    }
    // This sends kAtivacao in every case, so it suits a device whose code was left as it was. The
    // key goes in with its "CFe" prefix, which the reader's ID doesn't have.
    std::optional<std::string> Cancelar(int sessao, const std::string& chave, const std::string& dados) const
    {
        return Copia(Funcao<TDoisTextos>("CancelarUltimaVenda")(sessao, kAtivacao, chave.c_str(), dados.c_str()));
    }
    // Two sessions are in play: the first numbers this query itself, the second is the one whose
    // kept answer is wanted.
    std::optional<std::string> Consultar(int sessao, int consultada) const
    {
        return Copia(Funcao<TConsultarSessao>("ConsultarNumeroSessao")(sessao, kAtivacao, consultada));
    }
    std::optional<std::string> Status(int sessao, const char* ativacao = kAtivacao) const
    {
        return Copia(Funcao<TComAtivacao>("ConsultarStatusOperacional")(sessao, ativacao));
    }

private:
    void* m_h;
};

// Decodes as UTF-8, the device's code page until a test changes it; an answer in another page has
// to be compared as raw bytes. Callers pass value_or(""), so a null answer ends as a failed
// comparison and not as an access to an empty optional.
TVOZaSATResposta Ler(const std::string& texto)
{
    TVOZaSATResposta r;
    r.SetRetornoStr(QString::fromUtf8(texto));
    return r;
}

QByteArray Base64(const QString& campo, bool* ok = nullptr)
{
    // Strict decoding makes a character outside the alphabet an error; the default mode would skip
    // it and a damaged field would pass as whole.
    const auto r = QByteArray::fromBase64Encoding(campo.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (ok)
        *ok = bool(r);
    // The bytes come back whatever the status was. A caller that has to know the field was whole
    // must pass ok.
    return *r;
}

// The file is read again at each call and the text returned by value, so a caller that hands its
// c_str() to the library must keep the string in a variable or make the call in the same
// expression.
std::string Requisicao() { return LerDados("CFe-requisicao.xml").toStdString(); }

// Weights 2 to 9 from the right; a rest of 0 or 1 gives 0.
int DigitoMod11(const QString& digitos)
{
    // The sum is worked out here and not with the device's own DigitoVerificador, so that a key
    // isn't checked by the code that made it. For "12" it is 2 × 2 + 1 × 3 = 7, which gives the
    // digit 4.
    int soma = 0;
    // The weight goes back to 2 after 9, so it repeats every eight digits: the ninth digit from
    // the right weighs 2 again.
    for (qsizetype i = digitos.size() - 1, peso = 2; i >= 0; --i, peso = peso == 9 ? 2 : peso + 1)
        soma += digitos.at(i).digitValue() * int(peso);
    // Rests 2 to 10 give 9 down to 1. The rests 0 and 1 would give 11 and 10, which don't fit one
    // digit.
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// Takes the bare key, as the reader leaves it in infCFe.ID; with the "CFe" prefix it would fail on
// its length of 47.
bool ChaveValida(const QString& chave)
{
    if (chave.size() != 44)
        return false;
    // This has to come before the sum, because digitValue gives -1 for a character that isn't a
    // digit and would distort it silently.
    for (QChar c : chave)
        if (!c.isDigit())
            return false;
    // The last digit checks the 43 before it.
    return DigitoMod11(chave.left(43)) == chave.at(43).digitValue();
}

// The cancellation request of a sale as the SAT component writes it.
std::string PedidoDeCancelamento(const vovCFe::TCFe& venda)
{
    // The data come from the authorised sale read back from the device, not from the request that
    // asked for it, since the key exists only after authorisation.
    vovCFeCanc::TCFeCanc c;
    c.infCFe.versao = 0.08;
    // The reader drops the "CFe" prefix from the ID, so it is put back here.
    c.infCFe.chCanc = QStringLiteral("CFe") + venda.infCFe.ID;
    c.ide.CNPJ = venda.ide.CNPJ;
    c.ide.signAC = venda.ide.signAC;
    c.ide.numeroCaixa = venda.ide.numeroCaixa;
    c.Dest.CNPJCPF = venda.Dest.CNPJCPF;
    return c.GerarXML(true).toStdString();
}

class SATFalso : public ::testing::Test {
protected:
    // The control side of the device. It and the library meet in the state file: what a test sets
    // here is seen by the next command, and what a command did is read back through it. As it is
    // declared first, it exists before the library is loaded and outlives its closing.
    TSATFalso sat;
    TBiblioteca lib;

    // A fatal failure here keeps the test body from running, so no test calls a null entry point
    // because the load failed.
    void SetUp() override { ASSERT_TRUE(lib.Carregada()) << dlerror(); }

    // A sale made and read back.
    std::string Vender(int sessao, vovCFe::TCFe& cfe, const std::string& dados = Requisicao())
    {
        const std::optional<std::string> r = lib.Venda(sessao, dados);
        EXPECT_TRUE(r);
        const TVOZaSATResposta resposta = Ler(r.value_or(""));
        // Only EXPECT can be used here, since the fatal ASSERT macros need a function returning
        // void. After a failure the helper goes on, and the caller's own comparisons fail too.
        EXPECT_EQ(resposta.codigoDeRetorno(), 6000) << r.value_or("");
        // Field 6, counted from 0, holds the CF-e in Base64. A refused sale may have fewer fields;
        // cfe then stays as the caller gave it.
        if (resposta.RetornoLst().size() > 6)
            cfe.SetXMLString(Base64(resposta.RetornoLst().at(6)));
        return r.value_or("");
    }
};

}  // namespace

TEST(SATFalsoBiblioteca, PontosDeEntrada)
{
    TBiblioteca completa;
    ASSERT_TRUE(completa.Carregada()) << dlerror();
    for (const char* nome : kEntradas)
        EXPECT_NE(completa.Simbolo(nome), nullptr) << nome;

    TBiblioteca semLogs(satfalso::CaminhoBibliotecaSemLogs());
    ASSERT_TRUE(semLogs.Carregada()) << dlerror();
    // The two sides are compared as truth values, so this fails both when a common entry is
    // missing and when ExtrairLogs is present.
    for (const char* nome : kEntradas)
        EXPECT_EQ(semLogs.Simbolo(nome) != nullptr, std::string(nome) != "ExtrairLogs") << nome;
    // By its bare name, through the loader's search path.
    TBiblioteca peloNome(satfalso::NomeBiblioteca());
    EXPECT_TRUE(peloNome.Carregada()) << dlerror();
    // Ties the three path functions together: the folder and the bare name must make up the full
    // path.
    EXPECT_EQ(satfalso::PastaBibliotecas() + "/" + satfalso::NomeBiblioteca(), satfalso::CaminhoBiblioteca());
    // The paths the test program was given are the control code's.
    EXPECT_EQ(satfalso::CaminhoBiblioteca(), CaminhoDefinido("KESTRUNOVA_SAT_FALSO_SO").toStdString());
    EXPECT_EQ(satfalso::CaminhoBibliotecaSemLogs(), CaminhoDefinido("KESTRUNOVA_SAT_FALSO_SEM_LOGS_SO").toStdString());
}

// Each command answers under its session with its success code, in the layout the parser reads.
TEST_F(SATFalso, CadaComandoComSeuCodigo)
{
    // Each case binds its command's other arguments and leaves the session free, so one loop can
    // number the calls and check commands with different signatures.
    struct TCaso {
        const char* nome;
        std::function<const char*(int)> chamar;
        int codigo;
        QString mensagem;
    };
    // The lambdas capture this and rede by reference and pass their c_str(), so both must outlive
    // the loop below.
    const std::string venda = Requisicao();
    const std::string rede = "<config><tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan><lanIP>10.0.0.9</lanIP></config>";
    // The order counts. The sale and the end-to-end test come before BloquearSAT, which would make
    // them refused, and DesbloquearSAT follows it at once. The code change comes last and sets the
    // same code again. CancelarUltimaVenda needs the key of a sale and is tested on its own.
    const std::vector<TCaso> casos = {
        {"AssociarAssinatura",
         [&](int s) { return lib.Funcao<TDoisTextos>("AssociarAssinatura")(s, kAtivacao, "1671611400017211222333000181", "assinatura"); },
         13000, S("Assinatura do AC Registrada")},
        {"AtivarSAT", [&](int s) { return lib.Funcao<TAtivar>("AtivarSAT")(s, 1, kAtivacao, "11222333000181", 35); }, 4000,
         S("Ativado corretamente")},
        {"AtualizarSoftwareSAT", [&](int s) { return lib.Funcao<TComAtivacao>("AtualizarSoftwareSAT")(s, kAtivacao); }, 14000,
         S("Software Atualizado com Sucesso")},
        {"ComunicarCertificadoICPBRASIL",
         [&](int s) { return lib.Funcao<TUmTexto>("ComunicarCertificadoICPBRASIL")(s, kAtivacao, "CERTIFICADO"); }, 5000,
         S("Certificado transmitido com sucesso")},
        {"ConfigurarInterfaceDeRede",
         [&](int s) { return lib.Funcao<TUmTexto>("ConfigurarInterfaceDeRede")(s, kAtivacao, rede.c_str()); }, 12000,
         S("Rede Configurada com Sucesso")},
        {"ConsultarSAT", [&](int s) { return lib.Funcao<TSoSessao>("ConsultarSAT")(s); }, 8000, S("SAT em operação")},
        {"ConsultarStatusOperacional", [&](int s) { return lib.Funcao<TComAtivacao>("ConsultarStatusOperacional")(s, kAtivacao); },
         10000, S("Resposta com Sucesso.")},
        {"EnviarDadosVenda", [&](int s) { return lib.Funcao<TUmTexto>("EnviarDadosVenda")(s, kAtivacao, venda.c_str()); }, 6000,
         S("Emitido com sucesso + conteúdo notas.")},
        {"TesteFimAFim", [&](int s) { return lib.Funcao<TUmTexto>("TesteFimAFim")(s, kAtivacao, venda.c_str()); }, 9000,
         S("Emitido com sucesso")},
        {"ExtrairLogs", [&](int s) { return lib.Funcao<TComAtivacao>("ExtrairLogs")(s, kAtivacao); }, 15000,
         S("Transferência completa")},
        {"BloquearSAT", [&](int s) { return lib.Funcao<TComAtivacao>("BloquearSAT")(s, kAtivacao); }, 16000,
         S("Equipamento SAT bloqueado com sucesso.")},
        {"DesbloquearSAT", [&](int s) { return lib.Funcao<TComAtivacao>("DesbloquearSAT")(s, kAtivacao); }, 17000,
         S("Equipamento SAT desbloqueado com sucesso.")},
        {"ConsultarNumeroSessao (sem resposta)", [&](int s) { return lib.Funcao<TConsultarSessao>("ConsultarNumeroSessao")(s, kAtivacao, 999); },
         11003, S("Sessão não existe")},
        {"TrocarCodigoDeAtivacao",
         [&](int s) { return lib.Funcao<TTrocar>("TrocarCodigoDeAtivacao")(s, kAtivacao, 1, kAtivacao, kAtivacao); }, 18000,
         S("Código de ativação alterado com sucesso.")},
    };
    // The 14 cases take sessions 501 to 514, so the session 999 that one of them asks about has no
    // answer.
    int sessao = 500;
    for (const TCaso& c : casos) {
        ++sessao;
        const char* bruto = c.chamar(sessao);
        // Must stop the test here: building a std::string from a null pointer is undefined.
        ASSERT_NE(bruto, nullptr) << c.nome;
        const std::string texto = bruto;
        const TVOZaSATResposta r = Ler(texto);
        EXPECT_EQ(r.numeroSessao(), sessao) << c.nome;
        EXPECT_EQ(r.codigoDeRetorno(), c.codigo) << c.nome;
        EXPECT_EQ(r.mensagemRetorno(), c.mensagem) << c.nome << ": " << texto;
        // Zero-led five-digit code.
        EXPECT_EQ(r.RetornoLst().value(1).size(), 5) << c.nome;
        // Kept under its session (a session query's own answer is not).
        if (c.codigo != 11003) {
            // Compared as whole text, so the kept answer must be what the caller received, byte
            // for byte.
            EXPECT_EQ(sat.RespostaGuardada(sessao).value_or(""), texto) << c.nome;
        }
    }
    const std::vector<satfalso::TChamada> chamadas = sat.Chamadas();
    // One record for each command, in call order, so the indexes below are the positions in casos.
    ASSERT_EQ(chamadas.size(), casos.size());
    EXPECT_EQ(chamadas[0].funcao, "AssociarAssinatura");
    EXPECT_EQ(chamadas[0].sessao, 501);
    // Texts are recorded by their length alone: two 14-digit numbers joined make 28, and
    // "assinatura" has 10 characters.
    EXPECT_EQ(chamadas[0].tamanhos, (std::vector<long>{28, 10}));
    EXPECT_EQ(chamadas[1].inteiros, (std::vector<long>{1, 35}));
    // A dash marks a command that takes no activation code, as distinct from "ok" and "errado".
    EXPECT_EQ(chamadas[5].ativacao, "-");
    // The network set-up shows in the status.
    EXPECT_EQ(sat.Estado().status.at("LAN_IP"), "10.0.0.9");
}

// Null texts (a binding passing nothing) are empty texts: refused, never a crash.
TEST_F(SATFalso, ArgumentosNulos)
{
    // The code is right, so the refusal comes from the empty sale text.
    EXPECT_EQ(Ler(lib.Funcao<TUmTexto>("EnviarDadosVenda")(1, kAtivacao, nullptr)).codigoDeRetorno(), 6010);
    // With both texts null the answer is about the activation code, which shows that the code is
    // checked before the sale data.
    EXPECT_EQ(Ler(lib.Funcao<TUmTexto>("EnviarDadosVenda")(2, nullptr, nullptr)).codigoDeRetorno(), 6001);
    EXPECT_EQ(Ler(lib.Funcao<TDoisTextos>("CancelarUltimaVenda")(3, kAtivacao, nullptr, nullptr)).codigoDeRetorno(), 7002);
    EXPECT_EQ(Ler(lib.Funcao<TUmTexto>("TesteFimAFim")(4, kAtivacao, nullptr)).codigoDeRetorno(), 9010);
    EXPECT_EQ(Ler(lib.Funcao<TTrocar>("TrocarCodigoDeAtivacao")(5, nullptr, 1, nullptr, nullptr)).codigoDeRetorno(), 18001);
    EXPECT_EQ(Ler(lib.Funcao<TAtivar>("AtivarSAT")(6, 1, nullptr, nullptr, 35)).codigoDeRetorno(), 4001);
    // This command and the network set-up below don't refuse an empty text: with the right code
    // they answer with their success codes.
    EXPECT_EQ(Ler(lib.Funcao<TDoisTextos>("AssociarAssinatura")(7, kAtivacao, nullptr, nullptr)).codigoDeRetorno(), 13000);
    EXPECT_EQ(Ler(lib.Funcao<TUmTexto>("ConfigurarInterfaceDeRede")(8, kAtivacao, nullptr)).codigoDeRetorno(), 12000);
    // A null text is recorded as -1, which keeps it apart from an empty one of length 0.
    EXPECT_EQ(sat.Chamadas().at(0).tamanhos, (std::vector<long>{-1}));
    EXPECT_EQ(sat.Chamadas().at(1).ativacao, "errado");
}

// The sale: an authorised CF-e made from the request, read by the system's reader.
TEST_F(SATFalso, VendaAutorizadaLidaPeloLeitor)
{
    // Clock and number are set before the sale because the sale stamps both into the document, the
    // key and the answer.
    sat.DefinirRelogio("20260405091011");
    sat.DefinirProximoCFe(41);
    vovCFe::TCFe cfe;
    const std::string texto = Vender(777, cfe);
    const TVOZaSATResposta r = Ler(texto);
    // Fatal, since the checks below index up to field 11 and Vender made sure of no more than
    // seven fields.
    ASSERT_EQ(r.RetornoLst().size(), 12);
    EXPECT_EQ(r.numeroSessao(), 777);
    EXPECT_EQ(r.RetornoLst().at(1), QStringLiteral("06000"));
    EXPECT_EQ(r.codigoDeErro(), 0);
    EXPECT_EQ(r.RetornoLst().at(7), QStringLiteral("20260405091011"));
    // The answer's key field has the prefix; the reader's ID doesn't.
    EXPECT_EQ(r.RetornoLst().at(8), QStringLiteral("CFe") + cfe.infCFe.ID);
    EXPECT_EQ(r.RetornoLst().at(9), QStringLiteral("45.00"));
    EXPECT_EQ(r.RetornoLst().at(10), QStringLiteral("11144477735"));
    EXPECT_EQ(r.RetornoLst().at(11), cfe.ide.assinaturaQRCODE);

    EXPECT_TRUE(ChaveValida(cfe.infCFe.ID)) << cfe.infCFe.ID.toStdString();
    // These 37 digits are, in order: state 35, year and month 2604, the issuer's CNPJ
    // 11222333000181, model 59, serial number 900004019 and sale number 000041. After them come
    // the six digits of cNF and the check digit, 44 in all.
    EXPECT_TRUE(cfe.infCFe.ID.startsWith(QStringLiteral("3526041122233300018159900004019000041")));
    // Compared as numbers, because cNF has lost any leading zeros that the key keeps.
    EXPECT_EQ(cfe.infCFe.ID.mid(37, 6).toInt(), cfe.ide.cNF);
    EXPECT_EQ(cfe.ide.cDV, cfe.infCFe.ID.right(1).toInt());
    EXPECT_EQ(cfe.infCFe.versao, D("0.08"));
    EXPECT_EQ(cfe.infCFe.versaoDadosEnt, D("0.07"));
    EXPECT_EQ(cfe.ide.nserieSAT, 900004019);
    EXPECT_EQ(cfe.ide.nCFe, 41);
    EXPECT_EQ(cfe.ide.modelo, 59);
    EXPECT_EQ(cfe.ide.cUF, 35);
    EXPECT_EQ(cfe.ide.dEmi(), QDate(2026, 4, 5));
    EXPECT_EQ(cfe.ide.hEmi(), QTime(9, 10, 11));
    EXPECT_EQ(cfe.ide.tpAmb, taHomologacao);
    EXPECT_EQ(cfe.ide.CNPJ, QStringLiteral("16716114000172"));
    EXPECT_EQ(cfe.ide.signAC, QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT"));
    EXPECT_EQ(cfe.ide.assinaturaQRCODE.size(), 344);
    EXPECT_EQ(cfe.ide.numeroCaixa, 1);
    EXPECT_EQ(cfe.Emit.CNPJ, QStringLiteral("11222333000181"));
    EXPECT_EQ(cfe.Emit.xNome, QStringLiteral("RESTAURANTE SABOR E ARTE LTDA"));
    EXPECT_EQ(cfe.Emit.EnderEmit.xMun, QStringLiteral("SAO PAULO"));
    EXPECT_EQ(cfe.Emit.cRegTrib, RTRegimeNormal);
    EXPECT_EQ(cfe.Dest.CNPJCPF, QStringLiteral("11144477735"));
    ASSERT_EQ(cfe.Det.Count(), 2);
    EXPECT_EQ(cfe.Det[0].nItem, 1);
    EXPECT_EQ(cfe.Det[0].Prod.xProd, QStringLiteral("X-SALADA ESPECIAL"));
    EXPECT_EQ(cfe.Det[0].Prod.vProd, D("37.00"));
    EXPECT_EQ(cfe.Det[0].Prod.vDesc, D("1.00"));
    // 37.00 less the item's discount of 1.00.
    EXPECT_EQ(cfe.Det[0].Prod.vItem, D("36.00"));
    EXPECT_EQ(cfe.Det[1].Prod.vProd, D("9.00"));
    EXPECT_EQ(cfe.Det[1].Prod.vItem, D("9.00"));
    EXPECT_EQ(cfe.Det[1].infAdProd, QStringLiteral("GELADO"));
    EXPECT_EQ(cfe.Total.ICMSTot.vProd, D("46.00"));
    EXPECT_EQ(cfe.Total.ICMSTot.vDesc, D("1.00"));
    // 37.00 + 9.00 = 46.00 of products, less 1.00 of discount. Field 9 of the answer must show the
    // same 45.00.
    EXPECT_EQ(cfe.Total.vCFe, D("45.00"));
    EXPECT_EQ(cfe.Total.vCFeLei12741, D("5.02"));
    ASSERT_EQ(cfe.Pagto.Count(), 2);
    EXPECT_EQ(cfe.Pagto[1].cAdmC, 4);
    EXPECT_EQ(cfe.Pagto.vTroco, D("0.00"));
    EXPECT_EQ(cfe.InfAdic.infCpl, QStringLiteral("Mesa 12  garcom Ana;Volte sempre"));
    EXPECT_EQ(cfe.signature.URI, QStringLiteral("#CFe") + cfe.infCFe.ID);
    EXPECT_FALSE(cfe.signature.SignatureValue.isEmpty());

    // The device's own record of it.
    const satfalso::TEstadoSATFalso e = sat.Estado();
    EXPECT_EQ(QString::fromStdString(e.ultimaVendaChave), cfe.infCFe.ID);
    // The sale used number 41, so the counter stands one further.
    EXPECT_EQ(e.proximoCFe, 42);
    EXPECT_EQ(e.ultimoCFe, e.ultimaVendaChave);
}

// A sale written by the system's writer with taxes, a service, fuel, the subtotal's discount and
// change: the device's values add up.
TEST_F(SATFalso, ValoresCalculados)
{
    // Venda here is the test helper that fills a two-item sale, not the library call. The two
    // items added below make four, and they keep the fuel and service rules apart from the plain
    // ones.
    vovCFe::TCFe pedido;
    Venda(pedido);
    pedido.Emit.cRegTrib = RTRegimeNormal;
    vovCFe::TDetCollectionItem& a = pedido.Det[0];
    a.Imposto.ICMS.CST = cst00;
    // A percentage, while pPIS below is a fraction: 18.00 means 18 %, and 0.0165 means 1.65 %.
    a.Imposto.ICMS.pICMS = D("18.00");
    a.Imposto.PIS.CST = pis01;
    a.Imposto.PIS.vBC = D("36.00");
    a.Imposto.PIS.pPIS = D("0.0165");
    a.Imposto.COFINS.CST = cof03;
    // This item's COFINS goes by quantity times a value per unit, so no base amount is set for it.
    a.Imposto.COFINS.qBCProd = D("2.0000");
    a.Imposto.COFINS.vAliqProd = D("0.1234");
    vovCFe::TDetCollectionItem* combustivel = pedido.Det.Add();
    // Count is read after Add and so already includes the new item: the fuel is number 3 and the
    // service number 4.
    combustivel->nItem = pedido.Det.Count();
    combustivel->Prod.cProd = QStringLiteral("900");
    combustivel->Prod.xProd = QStringLiteral("GASOLINA");
    combustivel->Prod.CFOP = QStringLiteral("5656");
    combustivel->Prod.uCom = QStringLiteral("L");
    // This flag decides how the item's value is cut to cents; the rule comes back in indRegra.
    combustivel->Prod.EhCombustivel = true;
    combustivel->Prod.qCom = D("3.333");
    combustivel->Prod.vUnCom = 5.999;  // 19.994667, truncated
    combustivel->Imposto.ICMS.CST = cst40;
    combustivel->Imposto.PIS.CST = pis04;
    combustivel->Imposto.COFINS.CST = cof04;
    vovCFe::TDetCollectionItem* servico = pedido.Det.Add();
    servico->nItem = pedido.Det.Count();
    servico->Prod.cProd = QStringLiteral("S1");
    servico->Prod.xProd = QStringLiteral("TAXA DE SERVICO");
    servico->Prod.CFOP = QStringLiteral("5933");
    servico->Prod.uCom = QStringLiteral("UN");
    servico->Prod.qCom = D("1");
    servico->Prod.vUnCom = 6.5;
    // With ISSQN filled in place of ICMS, the item is taxed as a service and goes into the service
    // totals.
    servico->Imposto.ISSQN.vDeducISSQN = D("0.00");
    servico->Imposto.ISSQN.vAliq = D("5.00");
    servico->Imposto.ISSQN.cMunFG = 3550308;
    servico->Imposto.ISSQN.cNatOp = 1;
    servico->Imposto.PIS.CST = pis49;
    servico->Imposto.COFINS.CST = cof49;
    // A discount on the whole sale, which the device has to spread over the items in proportion to
    // their values.
    pedido.Total.DescAcrEntr.vDescSubtot = D("1.00");
    pedido.Pagto[0].vMP = D("50.00");

    vovCFe::TCFe cfe;
    Vender(10, cfe, pedido.GerarXML(true).toStdString());
    ASSERT_EQ(cfe.Det.Count(), 4);
    const vovCFe::TProd& p0 = cfe.Det[0].Prod;
    EXPECT_EQ(p0.vItem, D("36.00"));
    // 1.00 shared by 36.00, 9.00, 19.99 and 6.50 (71.49): 0.50, 0.13, 0.28 and the rest 0.09.
    EXPECT_EQ(p0.vRatDesc, D("0.50"));
    // 9.00 / 71.49 is 0.1259, rounded to 0.13. The last item takes what is left and not its own
    // rounded share, so the four parts add up to exactly 1.00.
    EXPECT_EQ(cfe.Det[1].Prod.vRatDesc, D("0.13"));
    EXPECT_EQ(cfe.Det[2].Prod.vRatDesc, D("0.28"));
    EXPECT_EQ(cfe.Det[3].Prod.vRatDesc, D("0.09"));
    // The ICMS base is the item's value after its share of the discount, 36.00 - 0.50. The PIS
    // below keeps the base given in the request, 36.00, with no share taken off.
    EXPECT_EQ(cfe.Det[0].Imposto.ICMS.vICMS, D("6.39"));  // 35.50 × 18 %
    EXPECT_EQ(cfe.Det[0].Imposto.PIS.vPIS, D("0.59"));    // 36.00 × 0.0165
    EXPECT_EQ(cfe.Det[0].Imposto.COFINS.vCOFINS, D("0.25"));  // 2 × 0.1234
    EXPECT_EQ(cfe.Det[2].Prod.vProd, D("19.99"));
    // 19.994667 comes to 19.99 by rounding as well as by truncation, so it is this field that
    // shows which rule was used.
    EXPECT_EQ(cfe.Det[2].Prod.indRegra, irTruncamento);
    // 6.50 less its share 0.09 and a deduction of 0.00.
    EXPECT_EQ(cfe.Det[3].Imposto.ISSQN.vBC, D("6.41"));
    EXPECT_EQ(cfe.Det[3].Imposto.ISSQN.vISSQN, D("0.32"));  // 0.3205
    // The goods alone: 37.00 + 9.00 + 19.99, before discounts. The service's 6.50 is left out and
    // shows in ISSQNtot.
    EXPECT_EQ(cfe.Total.ICMSTot.vProd, D("65.99"));
    EXPECT_EQ(cfe.Total.ICMSTot.vICMS, D("6.39"));
    EXPECT_EQ(cfe.Total.ICMSTot.vPIS, D("0.59"));
    EXPECT_EQ(cfe.Total.ICMSTot.vCOFINS, D("0.25"));
    EXPECT_EQ(cfe.Total.ISSQNtot.vBC, D("6.41"));
    EXPECT_EQ(cfe.Total.ISSQNtot.vISS, D("0.32"));
    // The items' 71.49, service included, less the discount of 1.00.
    EXPECT_EQ(cfe.Total.vCFe, D("70.49"));
    EXPECT_EQ(cfe.Pagto.vTroco, D("4.51"));  // 50 + 25 - 70.49
}

// The cancellation: only the last sale, by its key, once.
TEST_F(SATFalso, CancelamentoDaUltimaVenda)
{
    vovCFe::TCFe venda;
    Vender(20, venda);
    // The sale was made at the device's starting clock, 14:30:00 of the same day. Moving it on
    // lets the checks below tell the sale's time from the cancellation's.
    sat.DefinirRelogio("20260317144500");
    const std::string pedido = PedidoDeCancelamento(venda);

    // Another key is refused, stored under its session.
    std::string outra = "CFe" + venda.infCFe.ID.toStdString();
    // Changes one digit and picks the other value when it is already 9, so the key differs for
    // certain while its length and form stay right.
    outra[10] = outra[10] == '9' ? '8' : '9';
    const TVOZaSATResposta recusada = Ler(lib.Cancelar(21, outra, pedido).value_or(""));
    EXPECT_EQ(recusada.numeroSessao(), 21);
    EXPECT_EQ(recusada.codigoDeRetorno(), 7002);
    EXPECT_EQ(recusada.codigoDeErro(), 7002);
    EXPECT_EQ(recusada.mensagemRetorno(), S("Cupom inválido."));
    // A refusal is an answer like the others, so a session query can recover it.
    EXPECT_TRUE(sat.RespostaGuardada(21));

    const std::string texto = lib.Cancelar(22, "CFe" + venda.infCFe.ID.toStdString(), pedido).value_or("");
    const TVOZaSATResposta r = Ler(texto);
    ASSERT_EQ(r.codigoDeRetorno(), 7000) << texto;
    EXPECT_EQ(r.numeroSessao(), 22);
    ASSERT_EQ(r.RetornoLst().size(), 12);
    bool ok = false;
    vovCFeCanc::TCFeCanc canc;
    canc.SetXMLString(Base64(r.RetornoLst().at(6), &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(canc.infCFe.chCanc, QStringLiteral("CFe") + venda.infCFe.ID);
    EXPECT_TRUE(ChaveValida(canc.infCFe.ID));
    // A cancellation is a document with its own key; the sale's key is carried in chCanc.
    EXPECT_NE(canc.infCFe.ID, venda.infCFe.ID);
    EXPECT_EQ(r.RetornoLst().at(8), QStringLiteral("CFe") + canc.infCFe.ID);
    // infCFe repeats the date and time of the cancelled sale, while ide below has the
    // cancellation's own, 14:45:00.
    EXPECT_EQ(canc.infCFe.dEmi(), venda.ide.dEmi());
    EXPECT_EQ(canc.infCFe.hEmi(), venda.ide.hEmi());
    // The cancellation takes the next number from the same counter as the sales.
    EXPECT_EQ(canc.ide.nCFe, venda.ide.nCFe + 1);
    EXPECT_EQ(canc.ide.hEmi(), QTime(14, 45, 0));
    EXPECT_EQ(canc.ide.signAC, venda.ide.signAC);
    EXPECT_EQ(canc.Emit.CNPJ, venda.Emit.CNPJ);
    EXPECT_EQ(canc.Emit.xNome, venda.Emit.xNome);
    EXPECT_EQ(canc.Dest.CNPJCPF, QStringLiteral("11144477735"));
    EXPECT_EQ(canc.Total.vCFe, D("45.00"));
    EXPECT_EQ(canc.ide.assinaturaQRCODE.size(), 344);

    // Once only.
    EXPECT_EQ(Ler(lib.Cancelar(23, "CFe" + venda.infCFe.ID.toStdString(), pedido).value_or("")).codigoDeRetorno(), 7002);
    // The sale stays the last one but is marked as cancelled, so even its right key is then
    // refused with the code of a wrong one.
    EXPECT_TRUE(sat.Estado().ultimaVendaCancelada);
}

// A session query gives the kept answer as it was, under the consulted session; else 11003 under
// its own.
TEST_F(SATFalso, ConsultaDeSessao)
{
    vovCFe::TCFe venda;
    const std::string original = Vender(4321, venda);
    // The querying session 99 appears nowhere in the answer. A caller that matches answers by
    // session must expect the consulted number here.
    EXPECT_EQ(lib.Consultar(99, 4321).value_or(""), original);
    const TVOZaSATResposta nenhuma = Ler(lib.Consultar(98, 1234).value_or(""));
    EXPECT_EQ(nenhuma.numeroSessao(), 98);
    EXPECT_EQ(nenhuma.codigoDeRetorno(), 11003);
    // A session answered again keeps only its last answer.
    lib.Funcao<TSoSessao>("ConsultarSAT")(4321);
    // The sale's answer is gone, replaced by that of ConsultarSAT. Reusing a session number gives
    // up the chance of recovering the earlier answer.
    EXPECT_EQ(Ler(lib.Consultar(97, 4321).value_or("")).codigoDeRetorno(), 8000);
}

// The log of answers: each answer numbered as the device gives it, with the test's label and whether
// it reached the caller, long after the state has forgotten its session; the session queries repeat
// old answers and add nothing. A line of a call whose state never reached the file (its process
// killed in between), or cut short, stands for nothing: the next answer takes its number.
TEST_F(SATFalso, LogDeRespostasGuardaTodas)
{
    // The label is attached to the answers given after it is set, so it must come before the call.
    sat.DefinirEtiqueta("K1.0.7");
    vovCFe::TCFe venda;
    const std::string entregue = Vender(11, venda);
    // The last flag makes the device carry out the sale although the caller gets a null pointer;
    // without it SemResposta leaves no sale behind.
    sat.AgendarFalha({"EnviarDadosVenda", TTipoFalha::SemResposta, false, true});
    EXPECT_FALSE(lib.Venda(12, Requisicao()));
    EXPECT_EQ(Ler(lib.Consultar(13, 12).value_or("")).codigoDeRetorno(), 6000);
    sat.DefinirEtiqueta("K1.0.8");
    // Fills the state with exactly as many new answers as it keeps, which pushes out sessions 11
    // and 12. The query of session 13 takes no place among them.
    for (int sessao = 100; sessao < 100 + int(satfalso::kMaxRespostasGuardadas); ++sessao)
        lib.Funcao<TSoSessao>("ConsultarSAT")(sessao);
    EXPECT_FALSE(sat.RespostaGuardada(11));
    EXPECT_FALSE(sat.RespostaGuardada(12));

    std::vector<satfalso::TRespostaDada> dadas = sat.RespostasDadas();
    // The two sales and the loop's answers. The query made in between isn't counted.
    ASSERT_EQ(dadas.size(), 2 + satfalso::kMaxRespostasGuardadas);
    EXPECT_EQ(dadas[0].numero, 1);
    EXPECT_EQ(dadas[0].sessao, 11);
    EXPECT_EQ(dadas[0].funcao, "EnviarDadosVenda");
    EXPECT_EQ(dadas[0].etiqueta, "K1.0.7");
    EXPECT_TRUE(dadas[0].entregue);
    EXPECT_EQ(dadas[0].resposta, entregue);
    EXPECT_EQ(dadas[1].sessao, 12);
    // The session query did recover this answer, but the mark still tells that the original call
    // didn't deliver it.
    EXPECT_FALSE(dadas[1].entregue);
    EXPECT_EQ(Ler(dadas[1].resposta).codigoDeRetorno(), 6000);
    // Numbers start at 1 and have no gaps, so the last one equals the count.
    EXPECT_EQ(dadas.back().numero, long(dadas.size()));
    EXPECT_EQ(dadas.back().etiqueta, "K1.0.8");

    // A line numbered past the state's count, and a line cut short at the end of the file.
    const long proximo = long(dadas.size()) + 1;
    {
        std::FILE* f = std::fopen(satfalso::CaminhoRespostas(sat.Arquivo()).c_str(), "ab");
        ASSERT_TRUE(f);
        // The tab-separated fields are number, session, command, label (empty here), delivered
        // flag and answer. The first line is whole but numbered past the state's count; the second
        // has neither its remaining fields nor a line end.
        std::fprintf(f, "%ld\t77\tEnviarDadosVenda\t\t1\t77|06000|nunca gravada\n%ld\t78\tEnviar", proximo, proximo + 1);
        std::fclose(f);
    }
    // Neither added line is counted, since the state knows nothing of them.
    EXPECT_EQ(sat.RespostasDadas().size(), dadas.size());
    // Two calls are needed: the first must take the number of the stray whole line, and the second
    // that of the line cut short, without being joined to its remains.
    lib.Funcao<TSoSessao>("ConsultarSAT")(79);
    lib.Funcao<TSoSessao>("ConsultarSAT")(80);
    dadas = sat.RespostasDadas();
    ASSERT_EQ(dadas.size(), 4 + satfalso::kMaxRespostasGuardadas);
    // Numbers start at 1 and indexes at 0. Session 79 must stand here, not the stray 77.
    EXPECT_EQ(dadas[std::size_t(proximo - 1)].sessao, 79);
    EXPECT_EQ(dadas.back().sessao, 80);

    sat.Reiniciar();
    EXPECT_TRUE(sat.RespostasDadas().empty());
}

// The status: 28 fields, or 27 without LISTA_FINAL; the device clock; the lock state as text or number.
TEST_F(SATFalso, StatusOperacional)
{
    vovCFe::TCFe venda;
    // Gives the status a last sale to report; its time is the starting clock, which DH_CFe must
    // keep after the clock is moved below.
    Vender(1, venda);
    sat.DefinirRelogio("20261231235958");
    struct TCaso {
        int campos;
        bool comoNumero;
    };
    // Layout length and state format change together: 28 fields with the state as text, then 27
    // with it as a number.
    for (const TCaso c : {TCaso{28, false}, TCaso{27, true}}) {
        sat.DefinirCamposStatus(c.campos);
        sat.DefinirEstadoOperacao("BLOQUEIO_SEFAZ", c.comoNumero);
        const TVOZaSATResposta r = Ler(lib.Status(55).value_or(""));
        EXPECT_EQ(r.codigoDeRetorno(), 10000);
        EXPECT_EQ(r.numeroSessao(), 55);
        ASSERT_EQ(r.RetornoLst().size(), c.campos);
        // The state is the last field in both layouts, so it is taken from the end; a fixed index
        // would be one off in the shorter one.
        EXPECT_EQ(r.RetornoLst().last(), c.comoNumero ? QStringLiteral("1") : QStringLiteral("BLOQUEIO_SEFAZ"));
        TVOZaSATStatus status;
        vovRede::TRede rede;
        status.LerRetorno(r.RetornoLst(), rede);
        EXPECT_EQ(status.NSERIE, QStringLiteral("900004019"));
        EXPECT_EQ(status.DH_ATUAL, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
        EXPECT_EQ(status.DH_CFe, QDateTime(QDate(2026, 3, 17), QTime(14, 30, 0)));
        EXPECT_EQ(status.VER_LAYOUT, QStringLiteral("0.08"));
        EXPECT_EQ(status.ULTIMO_CFe, venda.infCFe.ID);
        // Without the field the reader must leave LISTA_FINAL empty and still place the fields
        // after it correctly, which the checks below cover.
        EXPECT_EQ(status.LISTA_FINAL, c.campos == 28 ? venda.infCFe.ID : QString());
        EXPECT_EQ(status.ESTADO_OPERACAO, opBLOQUEIO_SEFAZ);
        EXPECT_EQ(status.STATUS_LAN, lanCONECTADO);
        EXPECT_EQ(rede.lanIP, QStringLiteral("192.168.0.50"));
    }
    // Replaces a single field of the status; the reader has to turn its text into the enumerated
    // value.
    sat.DefinirCampoStatus("NIVEL_BATERIA", "BAIXO");
    TVOZaSATStatus status;
    vovRede::TRede rede;
    status.LerRetorno(Ler(lib.Status(56).value_or("")).RetornoLst(), rede);
    EXPECT_EQ(status.NIVEL_BATERIA, batBAIXO);
}

// A locked device refuses the sale commands, with their own codes, and still answers the others.
TEST_F(SATFalso, DispositivoBloqueado)
{
    vovCFe::TCFe venda;
    // Made while the device is unlocked, so that the cancellation below has a valid key and is
    // refused for the lock, not with 7002.
    Vender(1, venda);
    const std::string pedido = PedidoDeCancelamento(venda);
    struct TCaso {
        const char* estado;
        int venda, cancelamento, teste;
        QString mensagem;
    };
    for (const TCaso& c : {TCaso{"BLOQUEIO_SEFAZ", 6007, 7007, 9007, S("SAT bloqueado pela SEFAZ.")},
                           TCaso{"BLOQUEIO_CONTRIBUINTE", 6006, 7006, 9006, S("SAT bloqueado pelo contribuinte.")}}) {
        // The control side can set either lock directly, the tax authority's included; by command
        // the test below sets and lifts the taxpayer's own.
        sat.DefinirEstadoOperacao(c.estado);
        const TVOZaSATResposta v = Ler(lib.Venda(2, Requisicao()).value_or(""));
        EXPECT_EQ(v.codigoDeRetorno(), c.venda) << c.estado;
        EXPECT_EQ(v.mensagemRetorno(), c.mensagem) << c.estado;
        EXPECT_EQ(Ler(lib.Cancelar(3, "CFe" + venda.infCFe.ID.toStdString(), pedido).value_or("")).codigoDeRetorno(),
                  c.cancelamento);
        const std::string req = Requisicao();
        EXPECT_EQ(Ler(lib.Funcao<TUmTexto>("TesteFimAFim")(4, kAtivacao, req.c_str())).codigoDeRetorno(), c.teste);
        EXPECT_EQ(Ler(lib.Funcao<TSoSessao>("ConsultarSAT")(5)).codigoDeRetorno(), 8000);
    }
    // One sale went through before the locks. The refused commands took no number and left the
    // last sale as it was.
    EXPECT_EQ(sat.ProximoCFe(), 2);
    EXPECT_EQ(sat.ChaveUltimaVenda(), venda.infCFe.ID.toStdString());

    // The taxpayer's own lock comes and goes by command.
    sat.DefinirEstadoOperacao("DESBLOQUEADO");
    // These two commands change the state kept by the device, so it is read back from there and
    // not from their answers.
    lib.Funcao<TComAtivacao>("BloquearSAT")(6, kAtivacao);
    EXPECT_EQ(sat.Estado().estadoOperacao, "BLOQUEIO_CONTRIBUINTE");
    lib.Funcao<TComAtivacao>("DesbloquearSAT")(7, kAtivacao);
    EXPECT_EQ(sat.Estado().estadoOperacao, "DESBLOQUEADO");
}

// The activation code: a wrong one is refused, and never recorded (not even the right one).
TEST_F(SATFalso, CodigoDeAtivacao)
{
    // A text that wouldn't turn up by chance, so finding it in the record below can only mean that
    // the code was written there.
    const std::string segredo = "SEGREDO-ATIVACAO-7391";
    sat.DefinirCodigoAtivacao(segredo);
    EXPECT_EQ(Ler(lib.Status(1, "errado").value_or("")).codigoDeRetorno(), 10001);
    const TVOZaSATResposta v = Ler(lib.Venda(2, Requisicao(), "errado").value_or(""));
    EXPECT_EQ(v.codigoDeRetorno(), 6001);
    EXPECT_EQ(v.mensagemRetorno(), S("Código de ativação inválido."));
    EXPECT_EQ(Ler(lib.Venda(3, Requisicao(), segredo.c_str()).value_or("")).codigoDeRetorno(), 6000);

    // A new code through the emergency code; the old one is then refused.
    const auto trocar = lib.Funcao<TTrocar>("TrocarCodigoDeAtivacao");
    // Option 2 says that the code sent is the emergency one. New code and confirmation differ, so
    // nothing is changed, and the next call can still use the emergency code.
    EXPECT_EQ(Ler(trocar(4, "87654321", 2, "NOVO-CODIGO-55", "OUTRO")).codigoDeRetorno(), 18002);
    EXPECT_EQ(Ler(trocar(5, "87654321", 2, "NOVO-CODIGO-55", "NOVO-CODIGO-55")).codigoDeRetorno(), 18000);
    EXPECT_EQ(Ler(lib.Status(6, segredo.c_str()).value_or("")).codigoDeRetorno(), 10001);
    EXPECT_EQ(Ler(lib.Status(7, "NOVO-CODIGO-55").value_or("")).codigoDeRetorno(), 10000);

    const std::vector<satfalso::TChamada> chamadas = sat.Chamadas();
    // Calls 0 to 2 are the status and the two sales, 3 and 4 the code changes, 5 and 6 the last
    // two status queries.
    ASSERT_EQ(chamadas.size(), 7u);
    EXPECT_EQ(chamadas[0].ativacao, "errado");
    EXPECT_EQ(chamadas[2].ativacao, "ok");
    EXPECT_EQ(chamadas[2].tamanhos, (std::vector<long>{long(Requisicao().size())}));
    // Of a code change the option is recorded as a number, but neither the new code nor its
    // confirmation appears.
    EXPECT_EQ(chamadas[4].inteiros, (std::vector<long>{2}));
    // Nothing of the codes nor of the sale's text in the record and the answers.
    const std::string arquivo = sat.TextoDoArquivo();
    std::string registro;
    // Gathers the lines starting with "chamada=", since the rest of the file does hold the
    // activation code. Each piece runs from one line break up to the next, and ++p steps past the
    // break just found so that the search moves on.
    for (std::size_t p = 0; (p = arquivo.find("\nchamada=", p)) != std::string::npos; ++p)
        registro += arquivo.substr(p, arquivo.find('\n', p + 1) - p);
    // Without this, a changed line prefix would leave registro empty and every search below would
    // pass for nothing.
    EXPECT_FALSE(registro.empty());
    // The file itself, which must hold the code, is its owner's only.
    struct stat st {};
    ASSERT_EQ(::stat(sat.Arquivo().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const std::string& texto : {segredo, std::string("NOVO-CODIGO-55"), std::string("87654321"), std::string("X-SALADA")}) {
        // X-SALADA is an item name from the sale. The answer holds the document in Base64, so the
        // name can't be read in it as plain text.
        EXPECT_EQ(registro.find(texto), std::string::npos) << texto;
        for (const auto& [sessao, resposta] : sat.Estado().respostas)
            EXPECT_EQ(resposta.find(texto), std::string::npos) << texto << " na sessão " << sessao;
    }
}

// The faults on a sale, as the SAT component must meet them.
TEST_F(SATFalso, FalhasNaVenda)
{
    // nulo and feita are independent: losing an answer says nothing about whether the sale was
    // made, which is why a caller has to query the session before selling again.
    struct TCaso {
        const char* nome;
        TFalha falha;
        bool nulo;           // null pointer
        bool feita;          // the device made the sale (and keeps its answer)
        std::function<void(const std::string&)> verificar;
    };
    // The first two kinds of fault leave the sale undone unless their last flag is set. The other
    // four damage an answer already made, so the sale counts even without the flag. A "*" in place
    // of the command hits whichever comes next.
    const std::vector<TCaso> casos = {
        {"sem resposta", {"EnviarDadosVenda", TTipoFalha::SemResposta}, true, false, nullptr},
        {"sem resposta, venda feita", {"*", TTipoFalha::SemResposta, false, true}, true, true, nullptr},
        {"resposta vazia", {"EnviarDadosVenda", TTipoFalha::RespostaVazia}, false, false,
         [](const std::string& r) { EXPECT_EQ(r, ""); }},
        {"resposta vazia, venda feita", {"EnviarDadosVenda", TTipoFalha::RespostaVazia, false, true}, false, true,
         [](const std::string& r) { EXPECT_EQ(r, ""); }},
        {"outra sessao", {"EnviarDadosVenda", TTipoFalha::OutraSessao, false, false, 4242}, false, true,
         [](const std::string& r) {
             EXPECT_EQ(Ler(r).numeroSessao(), 4242);
             EXPECT_EQ(Ler(r).codigoDeRetorno(), 6000);
         }},
        {"sem separador", {"EnviarDadosVenda", TTipoFalha::SemSeparador}, false, true,
         [](const std::string& r) {
             // With no separator the parser has no fields to split: the code reads as 0 and the
             // whole text becomes the message.
             EXPECT_EQ(r.find('|'), std::string::npos);
             EXPECT_EQ(Ler(r).codigoDeRetorno(), 0);
             EXPECT_EQ(Ler(r).mensagemRetorno(), QString::fromStdString(r));
         }},
        {"codigo nao numerico", {"EnviarDadosVenda", TTipoFalha::CodigoNaoNumerico}, false, true,
         [](const std::string& r) {
             EXPECT_EQ(Ler(r).RetornoLst().value(1), QStringLiteral("ERRO"));
             EXPECT_EQ(Ler(r).codigoDeRetorno(), 0);
         }},
        {"base64 cortado", {"EnviarDadosVenda", TTipoFalha::Base64Cortado}, false, true,
         [](const std::string& r) {
             const TVOZaSATResposta l = Ler(r);
             EXPECT_EQ(l.codigoDeRetorno(), 6000);
             // The cut falls inside field 6 and takes everything after it, so seven fields are
             // left of twelve.
             ASSERT_EQ(l.RetornoLst().size(), 7);
             // A length no whole Base64 text has; what decodes of it is a document cut short.
             const QString cortado = l.RetornoLst().at(6);
             // One character beyond a group of four holds 6 bits, less than a byte, so no padding
             // can complete it.
             EXPECT_EQ(cortado.size() % 4, 1);
             EXPECT_GT(cortado.size(), 100);
             EXPECT_FALSE(Base64(cortado).contains("</CFe>"));
         }},
    };
    int sessao = 100;
    for (const TCaso& c : casos) {
        // Sets the counter back to 1 for each case, so that ProximoCFe below tells whether this
        // case's sale was made. It has to come before the fault is scheduled.
        sat.Reiniciar();
        sat.AgendarFalha(c.falha);
        ++sessao;
        // The temporary request lives until the end of this statement, long enough for the call.
        const char* bruto = lib.Funcao<TUmTexto>("EnviarDadosVenda")(sessao, kAtivacao, Requisicao().c_str());
        EXPECT_EQ(bruto == nullptr, c.nulo) << c.nome;
        if (bruto && c.verificar)
            c.verificar(bruto);
        // One-shot: used up.
        EXPECT_TRUE(sat.Falhas().empty()) << c.nome;
        EXPECT_EQ(sat.ProximoCFe(), c.feita ? 2 : 1) << c.nome;
        // The true answer is what the session query recovers.
        const TVOZaSATResposta recuperada = Ler(lib.Consultar(9, sessao).value_or(""));
        // Made after the fault is used up, so this answer is undamaged. 11003 tells the caller
        // that the sale never happened and may be sent again.
        EXPECT_EQ(recuperada.codigoDeRetorno(), c.feita ? 6000 : 11003) << c.nome;
        // A recovered answer has the sale's session; the "no such session" answer has the query's
        // own, 9.
        EXPECT_EQ(recuperada.numeroSessao(), c.feita ? sessao : 9) << c.nome;
        // The next sale goes through.
        EXPECT_EQ(Ler(lib.Venda(sessao + 1000, Requisicao()).value_or("")).codigoDeRetorno(), 6000) << c.nome;
    }
}

// Another session's answer: the one the device kept under it, when there is one.
TEST_F(SATFalso, RespostaDeOutraSessaoGuardada)
{
    lib.Funcao<TSoSessao>("ConsultarSAT")(7);
    const std::string antiga = sat.RespostaGuardada(7).value_or("");
    sat.AgendarFalha({"ConsultarStatusOperacional", TTipoFalha::OutraSessao, false, false, 7});
    // The caller of a status query receives the old ConsultarSAT answer unchanged, under session
    // 7.
    EXPECT_EQ(lib.Status(8).value_or(""), antiga);
    // The true status was made and kept under its own session, where a query can find it.
    EXPECT_EQ(Ler(sat.RespostaGuardada(8).value_or("")).codigoDeRetorno(), 10000);
}

// A refused sale carries its own code and message, is kept under its session, and a persistent
// fault stays until removed.
TEST_F(SATFalso, VendaRecusadaEFalhaPersistente)
{
    // After the kind come: persistent, carried out anyway, session, return code, error code and
    // message. The session is unused by this kind and left at 0.
    sat.AgendarFalha({"EnviarDadosVenda", TTipoFalha::Recusa, true, false, 0, "06010", "1999", S("Erro de validação do conteúdo.").toStdString()});
    // A one-shot fault would be gone after 61, so the second session shows that this one stays.
    for (int sessao : {61, 62}) {
        const std::string texto = lib.Venda(sessao, Requisicao()).value_or("");
        const TVOZaSATResposta r = Ler(texto);
        EXPECT_EQ(r.numeroSessao(), sessao);
        EXPECT_EQ(r.RetornoLst().value(1), QStringLiteral("06010"));
        EXPECT_EQ(r.codigoDeErro(), 1999);
        EXPECT_EQ(r.mensagemRetorno(), S("Erro de validação do conteúdo."));
        EXPECT_EQ(sat.RespostaGuardada(sessao).value_or(""), texto);
    }
    EXPECT_EQ(sat.Falhas().size(), 1u);
    // A refusal uses no number, so the next sale is still number 1.
    EXPECT_EQ(sat.ProximoCFe(), 1);
    // Other commands are not hit by a fault of the sale.
    EXPECT_EQ(Ler(lib.Status(63).value_or("")).codigoDeRetorno(), 10000);
    sat.LimparFalhas();
    EXPECT_EQ(Ler(lib.Venda(64, Requisicao()).value_or("")).codigoDeRetorno(), 6000);

    // A request the device cannot read is refused by the device itself.
    const TVOZaSATResposta invalida = Ler(lib.Venda(65, "<CFe><infCFe><ide/></infCFe></CFe>").value_or(""));
    // No fault is scheduled any more: the code comes from the device's own reading of a request
    // without the needed data.
    EXPECT_EQ(invalida.codigoDeRetorno(), 6010);
    EXPECT_FALSE(invalida.mensagemSEFAZ().isEmpty());
}

// The test CF-e (position 5) and the device log (position 5), and the messages' code page.
TEST_F(SATFalso, TesteFimAFimLogsEPaginaDeCodigo)
{
    // Kept in a variable because the library receives a pointer into it.
    const std::string req = Requisicao();
    const TVOZaSATResposta teste = Ler(lib.Funcao<TUmTexto>("TesteFimAFim")(3, kAtivacao, req.c_str()));
    ASSERT_EQ(teste.codigoDeRetorno(), 9000);
    ASSERT_GT(teste.RetornoLst().size(), 5);
    vovCFe::TCFe cfe;
    cfe.SetXMLString(Base64(teste.RetornoLst().at(5)));
    EXPECT_TRUE(ChaveValida(cfe.infCFe.ID));
    // The test document has a valid key but the number 0, so it takes none from the counter and
    // doesn't become a sale that could be cancelled.
    EXPECT_EQ(cfe.ide.nCFe, 0);
    EXPECT_EQ(sat.ProximoCFe(), 1);
    EXPECT_TRUE(sat.ChaveUltimaVenda().empty());

    const TVOZaSATResposta logs = Ler(lib.Funcao<TComAtivacao>("ExtrairLogs")(4, kAtivacao));
    ASSERT_EQ(logs.codigoDeRetorno(), 15000);
    ASSERT_GT(logs.RetornoLst().size(), 5);
    bool ok = false;
    const QByteArray log = Base64(logs.RetornoLst().at(5), &ok);
    EXPECT_TRUE(ok);
    // The log is built from real calls: the test made above under session 3 has to be in it.
    EXPECT_TRUE(log.contains("TesteFimAFim sessao 3"));

    const auto consultar = lib.Funcao<TSoSessao>("ConsultarSAT");
    // Compared as bytes because the encoding itself is under test: in UTF-8 the two accented
    // letters take two bytes each.
    EXPECT_EQ(std::string(consultar(5)), "5|08000|SAT em opera\xC3\xA7\xC3\xA3o|0000|");
    sat.DefinirPaginaDeCodigo(1252);
    // In code page 1252 the same letters take one byte each. Ler would decode them as UTF-8 and
    // lose them.
    EXPECT_EQ(std::string(consultar(6)), "6|08000|SAT em opera\xE7\xE3o|0000|");
}

// The state is in the file: a process that sells and is killed leaves the sale for the next one.
TEST_F(SATFalso, EstadoSobreviveAoProcesso)
{
    // Set before the fork, so the child's library finds this clock in the state file and stamps
    // the sale with it.
    sat.DefinirRelogio("20260318101010");
    const std::string req = Requisicao();
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        // The child uses plain calls and no test macros, since a failure recorded there would be
        // lost with the process.
        void* h = dlopen(satfalso::CaminhoBiblioteca().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h)
            reinterpret_cast<TUmTexto*>(dlsym(h, "EnviarDadosVenda"))(888, kAtivacao, req.c_str());
        // SIGKILL can't be caught, so no destructor or exit handler gets to write anything: the
        // sale survives only if it reached the file before the command returned.
        raise(SIGKILL);
        // Keeps the child from running on into the rest of the test should the signal fail to end
        // it.
        _exit(1);
    }
    int status = 0;
    // Waiting also orders the two processes: the file is read below after the child has gone.
    ASSERT_EQ(waitpid(filho, &status, 0), filho);
    EXPECT_TRUE(WIFSIGNALED(status));

    // A fresh load in this process finds the sale.
    TBiblioteca outra;
    const TVOZaSATResposta r = Ler(outra.Consultar(1, 888).value_or(""));
    ASSERT_EQ(r.codigoDeRetorno(), 6000);
    EXPECT_EQ(r.numeroSessao(), 888);
    vovCFe::TCFe venda;
    venda.SetXMLString(Base64(r.RetornoLst().at(6)));
    // The key inside the recovered document and the one in the device's own record must agree,
    // though another process wrote both.
    EXPECT_EQ(venda.infCFe.ID.toStdString(), sat.ChaveUltimaVenda());
    EXPECT_EQ(venda.ide.dEmi(), QDate(2026, 3, 18));
    // The last sale's key is part of the saved state, so a sale made by the dead process can still
    // be cancelled from this one.
    EXPECT_EQ(Ler(outra.Cancelar(2, "CFe" + venda.infCFe.ID.toStdString(), PedidoDeCancelamento(venda)).value_or(""))
                  .codigoDeRetorno(),
              7000);
    // Reading the file again gives what was written.
    const satfalso::TEstadoSATFalso e = sat.Estado();
    // The texts are compared in place of the structures, so a field that is written but not read
    // back shows as a difference.
    EXPECT_EQ(satfalso::TEstadoSATFalso::Interpretar(e.Serializar()).Serializar(), e.Serializar());
}

// The same device reached as the Integrador reaches an MF-e: by method name and named parameters,
// on the same file the library uses.
TEST_F(SATFalso, MetodosDoIntegrador)
{
    const std::optional<std::string> venda =
        sat.ExecutarMetodoMFe("EnviarDadosVenda", {{"numeroSessao", "321"}, {"codigoDeAtivacao", kAtivacao},
                                                   {"dadosVenda", Requisicao()}, {"nrDocumento", "321"}});
    ASSERT_TRUE(venda);
    EXPECT_EQ(Ler(*venda).codigoDeRetorno(), 6000);
    // The library, a separate route to the device, finds the answer given to the named method,
    // byte for byte.
    EXPECT_EQ(lib.Consultar(1, 321).value_or(""), *venda);
    // ConsultarMFe is another name for ConsultarSAT: it gives the same answer, and the record
    // below shows it under the library's name.
    EXPECT_EQ(*sat.ExecutarMetodoMFe("ConsultarMFe", {{"numeroSessao", "322"}}), "322|08000|SAT em opera\xC3\xA7\xC3\xA3o|0000|");
    // An activation code left out of the request is a wrong one.
    EXPECT_EQ(Ler(*sat.ExecutarMetodoMFe("ConsultarStatusOperacional", {{"numeroSessao", "323"}})).codigoDeRetorno(), 10001);
    // cNumeroDeSessao is the session asked about, so the answer comes back under 321 and not under
    // the query's 324.
    EXPECT_EQ(Ler(*sat.ExecutarMetodoMFe("ConsultarNumeroSessao", {{"numeroSessao", "324"}, {"codigoDeAtivacao", kAtivacao},
                                                                   {"cNumeroDeSessao", "321"}}))
                  .numeroSessao(),
              321);
    const std::vector<satfalso::TChamada> chamadas = sat.Chamadas();
    // Both routes share one record: four named methods, and between the first two the library's
    // session query at index 1.
    ASSERT_EQ(chamadas.size(), 5u);
    EXPECT_EQ(chamadas[0].funcao, "EnviarDadosVenda");
    EXPECT_EQ(chamadas[2].funcao, "ConsultarSAT");
    EXPECT_EQ(chamadas[3].ativacao, "errado");
    EXPECT_EQ(chamadas[4].inteiros, (std::vector<long>{321}));
    // An unknown method is an error of the test and throws; it isn't turned into a device answer.
    EXPECT_THROW(sat.ExecutarMetodoMFe("Inexistente", {}), std::invalid_argument);
}

// Without the variable the device keeps its state in the process, and touches no file.
TEST_F(SATFalso, SemArquivoDeEstado)
{
    ::unsetenv(satfalso::kVariavelEstado);
    // The fixture loaded the library before the variable was removed, so the device must look for
    // it when a command runs, not at load.
    EXPECT_EQ(Ler(lib.Venda(31, Requisicao()).value_or("")).codigoDeRetorno(), 6000);
    // The answer is remembered within the process, so a later call still finds it.
    EXPECT_EQ(Ler(lib.Consultar(32, 31).value_or("")).codigoDeRetorno(), 6000);
    sat.Exportar();
    // The state file recorded neither of the two calls made without the variable.
    EXPECT_TRUE(sat.Chamadas().empty());
    // With the file in use again, the sale kept in the process isn't carried over: session 31 is
    // unknown there.
    EXPECT_EQ(Ler(lib.Consultar(33, 31).value_or("")).codigoDeRetorno(), 11003);
}

// The check digit (rests 0 and 1 give 0), and the file's escaping of any byte.
TEST(SATFalsoEstado, DigitoVerificadorEEscape)
{
    // With one more digit the text has 43, the length of a key without its check digit, and all
    // but one of them add nothing to the sum.
    const std::string zeros(42, '0');
    EXPECT_EQ(satfalso::TDocumentoSATFalso::DigitoVerificador(zeros + "1"), '9');        // 2: 11 - 2
    EXPECT_EQ(satfalso::TDocumentoSATFalso::DigitoVerificador(zeros + "6"), '0');        // 12: rest 1
    EXPECT_EQ(satfalso::TDocumentoSATFalso::DigitoVerificador(zeros + "0"), '0');        // rest 0
    // The 43rd digit from the right comes after five full rounds of eight weights and is the third
    // of the next: 2, 3, 4. So 11 - 4 = 7.
    EXPECT_EQ(satfalso::TDocumentoSATFalso::DigitoVerificador("1" + zeros), '7');        // weight 4 at the left end
    EXPECT_EQ(satfalso::TDocumentoSATFalso::DigitoVerificador(std::string(41, '0') + "10"), '8');  // weight 3
    satfalso::TEstadoSATFalso e;
    // Holds the characters that could break a file of lines and tabs. The zero byte is added as a
    // string of its own because a literal would end there.
    const std::string estranho = std::string("linha\nnova\r\tcom \\ barra e |") + std::string(1, '\0') + "fim";
    e.GuardarResposta(5, estranho);
    e.emitXNome = estranho;
    // The empty field between two filled ones must keep its place, or the message would be read
    // one field too early.
    e.falhas.push_back({"*", TTipoFalha::Base64Cortado, true, false, 3, "x\ty", "", estranho});
    const satfalso::TEstadoSATFalso lido = satfalso::TEstadoSATFalso::Interpretar(e.Serializar());
    EXPECT_EQ(lido.Resposta(5).value_or(""), estranho);
    EXPECT_EQ(lido.emitXNome, estranho);
    ASSERT_EQ(lido.falhas.size(), 1u);
    EXPECT_EQ(lido.falhas[0].tipo, TTipoFalha::Base64Cortado);
    // A tab inside a field must come back as part of it and not split it in two.
    EXPECT_EQ(lido.falhas[0].codigo, "x\ty");
    EXPECT_EQ(lido.falhas[0].mensagem, estranho);
    EXPECT_TRUE(lido.falhas[0].persistente);
}
