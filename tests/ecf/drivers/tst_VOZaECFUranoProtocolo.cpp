// The Urano link: the frame byte for byte (ESC "f" and the text), the status texts, the end of a
// reply by its length, then the link on the emulated printer over a real pseudo-terminal: the read
// after the printer's 300 ms, refusals to their exact text, paper, raw answers, silence, replies cut
// short, garbage and extra bytes; after every failure the next command works and the printer's
// state file shows nothing done twice. Then the register readings and the tables.
#include "BancadaUrano.h"
#include "RelogioECF.h"

#include <Bytes.h>
#include <VOZaECFTabelas.h>

#include <gtest/gtest.h>

#include <set>

namespace tst_urano_protocolo {

using ecfteste::s;
using ecfteste::BancadaUrano;
using ecfteste::DonoECFTeste;
using ecfteste::ErroUrano;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using ecfteste::s;
using Roteiro = ecfteste::EmuladorECF::RespostaRoteiro;
using ecfteste::s;

const FalhaECF nenhuma{};
const FalhaECF semResposta{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora Urano não está respondendo")};

QByteArray reg(const QByteArray& dados)
{
    return "!" + dados.leftJustified(21, ' ');
}

// --- without a printer --------------------------------------------------------------------------------

TEST(UranoQuadro, QuadroEFimDaLeitura)
{
    EXPECT_BYTES(TVOZaECFUrano::MontaComando("00XXXXX"), QByteArray::fromHex("1B 66 30 30 58 58 58 58 58"));
    EXPECT_BYTES(TVOZaECFUrano::MontaComando(""), "");

    DonoECFTeste dono;
    TVOZaECFUrano ecf(&dono);
    EXPECT_EQ(ecf.ModeloStr(), QStringLiteral("Urano"));
    EXPECT_EQ(ecf.RFDID(), QStringLiteral("UR"));
    EXPECT_EQ(ecf.Colunas(), 48);
    EXPECT_EQ(dono.device()->HandShake(), hsRTS_CTS);
    const struct {
        int bytes;
        QByteArray resposta;
        bool completa;
    } casos[] = {
        {0, "", false},
        {0, "!", true},
        {21, "!" + QByteArray(20, ' '), false},
        {21, "!" + QByteArray(21, ' '), true},
        // A refused register reading is its status byte alone.
        {21, "8", true},
        // A text: nothing yet is not complete (the TimeOut decides), a refusal is.
        {-1, "", false},
        {-1, "8", true},
    };
    QDateTime limite;
    for (const auto& c : casos) {
        ecf.SetBytesResp(c.bytes);
        QByteArray r = c.resposta;
        EXPECT_EQ(ecf.VerificaFimLeitura(r, limite), c.completa) << c.bytes << " " << c.resposta.constData();
    }
}

TEST(UranoQuadro, TextosDoStatus)
{
    const struct {
        quint8 status;
        const char* texto;
    } casos[] = {
        {'!', ""},
        {0, "Nenhuma resposta do ECF"},
        {'$', "Aliquota inexistente"},
        {'%', "Erro na gravação da Memoria Fiscal"},
        {'\'', "Erro na gravação da Memoria Fiscal"},
        {')', "Erro na gravação da Memoria Fiscal"},
        {',', "Desconto Inválido"},
        {'=', "Desconto Inválido"},
        {'0', "Comando aceito apenas durante Interveção Técnica"},
        {'2', "Fechamendo do dia (Redução Z) não realizada"},
        {'3', "Fechamendo do dia (Redução Z) já realizada"},
        {'4', "Comando fora da sequência"},
        {'5', "Venda não iniciada (Abra o Cupom)"},
        {'7', "Cupom já totalizado"},
        {'8', "Comando inexistente"},
        {'9', "TimeOut de transmissão de Comando"},
        {'I', "Cabeçalho já impresso"},
        {'R', "Falta Papel para autenticar documento"},
        {'T', "Item a cancelar inexistente"},
        {'W', "Falta de Papel"},
        {'a', "Indice de Forma de Pagamento não programado"},
        {'c', "Quantidade inválida"},
        {'C', "Erro retornado pelo ECF: 67"},
        {1, "Erro retornado pelo ECF: 01"},
        {200, "Erro retornado pelo ECF: 200"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TVOZaECFUrano::DescricaoStatus(c.status), QString::fromUtf8(c.texto)) << int(c.status);

    // Every status character of the table has a text of its own; the three of the fiscal memory
    // and the two of the discount share theirs.
    const QByteArray tabela("\"#$%')(*,=/023456789?ABEGHIJKLRSTUWXY[]^`abcdijmno");
    std::set<QString> textos{TVOZaECFUrano::DescricaoStatus(0)};
    for (const char c : tabela) {
        const QString t = TVOZaECFUrano::DescricaoStatus(quint8(c));
        EXPECT_FALSE(t.startsWith(QStringLiteral("Erro retornado pelo ECF"))) << c;
        textos.insert(t);
    }
    EXPECT_EQ(textos.size(), size_t(tabela.size() + 1 - 3));
}

TEST(UranoAtivacao, SoPortaSerial)
{
    QTemporaryDir tmp;
    DonoECFTeste dono(tmp.filePath(QStringLiteral("ecf.txt")));
    TVOZaECFUrano ecf(&dono);
    EXPECT_EQ(falhaDe([&] { ecf.Ativar(); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("A impressora: Urano requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)")}));
    EXPECT_FALSE(ecf.Ativo());
    // Inactive, the state is known without asking.
    EXPECT_EQ(ecf.GetEstado(), estNaoInicializada);
}

// --- on the printer --------------------------------------------------------------------------------------

TEST(UranoAtivacao, LeAVersaoUmaVezPorAtivacao)
{
    BancadaUrano b;
    ASSERT_EQ(falhaDe([&] { b.ecf.Ativar(); }), nenhuma);
    EXPECT_TRUE(b.ecf.IdentificaConsumidorRodape());
    EXPECT_BYTES(b.emu.recebido(), QByteArray::fromHex("1B 66") + "2497XXXXX");
    EXPECT_EQ(b.ecf.GetNumVersao(), QStringLiteral("01.05"));
    EXPECT_EQ(b.comandos(), std::vector<QByteArray>{"2497XXXXX"});
    b.ecf.Desativar();

    // No version: not initialised, and the port closed again.
    b.emu.registrador("97", QByteArray(21, ' '));
    EXPECT_EQ(falhaDe([&] { b.ecf.Ativar(); }),
              (FalhaECF{QStringLiteral("EVOZaECFNaoInicializado"), QStringLiteral("Erro inicializando a impressora Urano")}));
    EXPECT_FALSE(b.ecf.Ativo());
    EXPECT_FALSE(b.dono.device()->Ativo());
}

class UranoLink : public ::testing::Test {
protected:
    UranoLink() { b.ativar(); }
    FalhaECF enviar(const QByteArray& cmd)
    {
        return falhaDe([&] { b.ecf.EnviaComando(cmd); });
    }
    // After a failure: the driver free, the next command answered, and the printer's file with the
    // failed command carried out at most once.
    void linhaAindaServe(int coo)
    {
        EXPECT_FALSE(b.ecf.AguardandoResposta());
        EXPECT_EQ(b.ecf.GetEstado(), coo > 0 ? estVenda : estLivre);
        EXPECT_EQ(b.arquivoEstado().COO, coo);
    }

    BancadaUrano b;
};

TEST_F(UranoLink, LeituraApos300msNoRelogioDoTeste)
{
    ecfteste::RelogioECF relogio;
    b.emu.limparRecebido();
    QByteArray r = "x";
    ASSERT_EQ(falhaDe([&] { r = b.ecf.EnviaComando("00XXXXX"); }), nenhuma);
    // "!" alone: accepted, nothing after it.
    EXPECT_BYTES(r, "");
    EXPECT_BYTES(b.emu.recebido(), QByteArray::fromHex("1B 66 30 30 58 58 58 58 58"));
    EXPECT_EQ(relogio.quantas(300), 1);
}

TEST_F(UranoLink, RecusasPapelERespostasBrutas)
{
    const struct {
        QByteArray resposta;
        FalhaECF erro;
    } casos[] = {
        {"C", ErroUrano(QStringLiteral("Erro retornado pelo ECF: 67"))},
        {"5", ErroUrano(QStringLiteral("Venda não iniciada (Abra o Cupom)"))},
        {"$", ErroUrano(QStringLiteral("Aliquota inexistente"))},
        {"W", {QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")}},
        // Random bytes: their first is taken as the status and refused.
        {QByteArray("\x9C\x01zq", 4), ErroUrano(QStringLiteral("Erro retornado pelo ECF: 156"))},
    };
    for (const auto& c : casos) {
        b.emu.roteirizar("050", Roteiro::com(c.resposta));
        EXPECT_EQ(enviar("050OPERADORXXXXX"), c.erro) << c.resposta.constData();
        linhaAindaServe(0);
    }
    // Out of paper ignored for one command: it returns.
    b.emu.roteirizar("050", Roteiro::com("W"));
    b.ecf.SetIgnorarErroSemPapel(true);
    EXPECT_EQ(enviar("050OPERADORXXXXX"), nenhuma);

    // The state query is answered raw: its letter, unchecked.
    b.emu.letraEstado("4");
    EXPECT_BYTES(b.ecf.EnviaComando("23XXXXX"), "4");
    b.emu.letraEstado("");
    b.emu.definirPapel(ecfteste::EmuladorECF::Papel::Pouco);
    EXPECT_TRUE(b.ecf.GetPoucoPapel());
    b.emu.roteirizar("271", Roteiro::com("11"));
    EXPECT_FALSE(b.ecf.GetPoucoPapel());
}

TEST_F(UranoLink, SilencioCorteLixoEExcessoTerminamEmErro)
{
    // Silence: the time-out, and the receipt the printer did open is not opened twice.
    b.emu.silenciar(1);
    EXPECT_EQ(enviar("00XXXXX"), semResposta);
    linhaAindaServe(1);
    // A register reading cut after 10 of its 22 bytes: the time-out, the part logged.
    b.emu.cortarApos(10);
    EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("25")); }), semResposta);
    EXPECT_TRUE(b.log().contains("RespostaComando: !UR0105000")) << b.log().constData();
    linhaAindaServe(1);
    // Garbage before the status byte is the status the driver reads: refused.
    b.emu.lixoAntes("Z");
    EXPECT_EQ(enviar("030Desconto Aplicado         000000010XXXXX"), ErroUrano(QStringLiteral("Erro retornado pelo ECF: 90")));
    linhaAindaServe(1);
    // Bytes after a whole reply: not this command's reply, nothing taken from it.
    b.emu.extraApos("!!");
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }), ErroUrano(QStringLiteral("Resposta inválida: !") +
                                                             QString(20, QLatin1Char(' ')) + QStringLiteral("1!!")));
    linhaAindaServe(1);
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("1"));
}

TEST_F(UranoLink, RespostaVaziaNaoEDocumentoImpresso)
{
    // A text reading that brings nothing ends in the time-out, never as an empty text taken as read.
    b.emu.silenciar(1);
    b.ecf.SetBytesResp(-1);
    EXPECT_EQ(enviar("1601122601122600000000XXXXX"), semResposta);
    EXPECT_EQ(b.ecf.BytesResp(), 0);
    linhaAindaServe(0);
}

// --- registers --------------------------------------------------------------------------------------------

TEST_F(UranoLink, RegistrosNumericosETextos)
{
    b.emu.registrador("01", "1234.56");
    b.emu.registrador("32", "   1000.06");
    b.emu.registrador("04", QByteArray(21, ' '));
    b.emu.registrador("05", "12,X");
    EXPECT_EQ(b.ecf.GetGrandeTotal(), plat::Decimal::deMantissa(123456, 2));
    EXPECT_EQ(b.ecf.GetTotalDescontos(), plat::Decimal());
    EXPECT_EQ(falhaDe([&] { b.ecf.GetTotalAcrescimos(); }), ErroUrano(QStringLiteral("Resposta inválida: 12,X")));
    b.emu.limparComandos();
    EXPECT_EQ(b.ecf.GetVendaBruta(), plat::Decimal::deMantissa(23450, 2));
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"2401XXXXX", "2432XXXXX"}));
    EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("UR0105000000012345"));
    EXPECT_EQ(b.ecf.GetCNPJ(), QStringLiteral("12345678000195"));
    // Cached for the activation: one read each.
    b.emu.limparComandos();
    b.ecf.GetNumECF();
    b.ecf.GetNumECF();
    b.ecf.GetNumCRO();
    b.ecf.GetNumCRO();
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"2426XXXXX", "2423XXXXX"}));
    // A refused register reading raises its text.
    EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("99")); }), ErroUrano(QStringLiteral("Comando inexistente")));
    EXPECT_FALSE(b.ecf.GetGavetaAberta());
    EXPECT_FALSE(b.ecf.GetHorarioVerao());

    // A reading refused before it goes out leaves the next command waiting for its status alone.
    b.ecf.SetAguardandoResposta(true);
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }).classe, QStringLiteral("EVOZaECFOcupado"));
    b.ecf.SetAguardandoResposta(false);
    EXPECT_EQ(b.ecf.BytesResp(), 0);
}

TEST_F(UranoLink, DataEHoraComMeiaNoiteEntreAsLeituras)
{
    b.emu.registrador("27", "20/12/26");
    b.emu.registrador("28", "10:11:12");
    EXPECT_EQ(b.ecf.GetDataHora(), QDateTime(QDate(2026, 12, 20), QTime(10, 11, 12)));
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"2427XXXXX", "2428XXXXX", "2427XXXXX"}));

    // The day turns between the date and the time: the time is read again for the new date.
    b.emu.limparComandos();
    b.emu.registrador("27", "");
    b.emu.registrador("28", "");
    b.emu.roteirizar("2427", Roteiro::com(reg("31/12/26")));
    b.emu.roteirizar("2427", Roteiro::com(reg("01/01/27")), 2);
    b.emu.roteirizar("2428", Roteiro::com(reg("23:59:59")));
    b.emu.roteirizar("2428", Roteiro::com(reg("00:00:01")), 2);
    EXPECT_EQ(b.ecf.GetDataHora(), QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)));
    EXPECT_EQ(b.comandos().size(), size_t(4));

    b.emu.registrador("27", "32/13/26");
    EXPECT_EQ(falhaDe([&] { b.ecf.GetDataHora(); }), ErroUrano(QStringLiteral("Resposta inválida: 32/13/26")));
    b.emu.registrador("27", "20/12/26");
    b.emu.registrador("28", "10h11");
    EXPECT_EQ(falhaDe([&] { b.ecf.GetDataHora(); }), ErroUrano(QStringLiteral("Resposta inválida: 10h11")));
}

// --- tables --------------------------------------------------------------------------------------------------

TEST_F(UranoLink, AliquotasComLacunaETotaisPorIndice)
{
    b.emu.registrador("34", "17,00");
    b.emu.registrador("35", QByteArray(21, ' '));
    b.emu.registrador("36", "   S5.00");
    b.emu.registrador("37", "0,00");
    for (const char* r : {"38", "39", "40"})
        b.emu.registrador(r, QByteArray(21, ' '));
    // The totals of table positions 0 and 2.
    b.emu.registrador("06", "100.00");
    b.emu.registrador("07", "777.00");
    b.emu.registrador("08", "20.50");
    b.ecf.LerTotaisAliquota();
    TVOZaECFAliquotas* a = b.ecf.Aliquotas();
    ASSERT_EQ(a->Count(), 2);
    EXPECT_EQ(a->GetObject(0)->Indice, QStringLiteral("00"));
    EXPECT_EQ(a->GetObject(0)->Aliquota, plat::Decimal(17));
    EXPECT_EQ(a->GetObject(0)->Tipo(), QLatin1Char('T'));
    EXPECT_EQ(a->GetObject(0)->Total, plat::Decimal(100));
    EXPECT_EQ(a->GetObject(1)->Indice, QStringLiteral("02"));
    EXPECT_EQ(a->GetObject(1)->Aliquota, plat::Decimal(5));
    EXPECT_EQ(a->GetObject(1)->Tipo(), QLatin1Char('S'));
    EXPECT_EQ(a->GetObject(1)->Total, plat::Decimal::deMantissa(2050, 2));

    const struct {
        QString codigo, reescrito;
        bool entrada;
    } codigos[] = {
        {QStringLiteral("F"), QStringLiteral("16"), false},
        {QStringLiteral("I"), QStringLiteral("17"), false},
        {QStringLiteral("N"), QStringLiteral("18"), false},
        {QStringLiteral("T2"), QStringLiteral("02"), true},
        {QStringLiteral("17"), QStringLiteral("00"), true},
    };
    for (const auto& c : codigos) {
        QString codigo = c.codigo;
        TVOZaECFAliquota* e = b.ecf.AchaICMSAliquota(codigo);
        EXPECT_EQ(codigo, c.reescrito) << s(c.codigo);
        EXPECT_EQ(e != nullptr, c.entrada) << s(c.codigo);
    }
    QString vazio;
    EXPECT_EQ(falhaDe([&] { b.ecf.AchaICMSAliquota(vazio); }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Aliquota inválida: ")}));
}

TEST_F(UranoLink, AliquotaT1DaTabelaDeFabrica)
{
    QString codigo = QStringLiteral("T1");
    const TVOZaECFAliquota* e = b.ecf.AchaICMSAliquota(codigo);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(codigo, QStringLiteral("01"));
    EXPECT_EQ(e->Aliquota, plat::Decimal(12));
}

TEST_F(UranoLink, FormasDePagamentoFalhaNoMeioEProgramacao)
{
    b.emu.roteirizar("2445", Roteiro::com("8"));
    EXPECT_EQ(falhaDe([&] { b.ecf.CarregaFormasPagamento(); }), ErroUrano(QStringLiteral("Comando inexistente")));
    // No list is left: the next access loads again from register 42.
    b.emu.limparComandos();
    TVOZaECFFormasPagamento* f = b.ecf.FormasPagamento();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(b.comandos().front(), QByteArray("2442XXXXX"));
    ASSERT_EQ(f->Count(), 2);
    EXPECT_EQ(f->GetObject(1)->Indice, QStringLiteral("01"));
    EXPECT_EQ(f->GetObject(1)->Descricao, QStringLiteral("Cartao"));
    EXPECT_FALSE(f->GetObject(1)->PermiteVinculado);

    // Totals by the method's table position, past a gap.
    b.emu.registrador("42", QByteArray(21, ' '));
    b.emu.registrador("53", "15.25");
    b.ecf.CarregaFormasPagamento();
    b.ecf.LerTotaisFormaPagamento();
    ASSERT_EQ(b.ecf.FormasPagamento()->Count(), 1);
    EXPECT_EQ(b.ecf.FormasPagamento()->GetObject(0)->Total, plat::Decimal::deMantissa(1525, 2));

    // Programming is not available on this printer: said at once, nothing sent.
    b.emu.limparComandos();
    QString d = QStringLiteral("PIX");
    EXPECT_EQ(falhaDe([&] { b.ecf.ProgramaFormaPagamento(d, true, QString()); }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"),
                        QStringLiteral("Procedure: ProgramaFormaPagamento \r\n não implementada para a Impressora: Urano")}));
    EXPECT_EQ(falhaDe([&] { b.ecf.ProgramaComprovanteNaoFiscal(d, QString(), QString()); }).classe,
              QStringLiteral("EVOZaECFCMDInvalido"));
    EXPECT_TRUE(b.comandos().empty());

    b.ecf.CarregaComprovantesNaoFiscais();
    ASSERT_EQ(b.ecf.ComprovantesNaoFiscais()->Count(), 2);
    EXPECT_EQ(b.ecf.ComprovantesNaoFiscais()->GetObject(1)->Descricao, QStringLiteral("SUPRIMENTO"));
}

}  // namespace tst_urano_protocolo
