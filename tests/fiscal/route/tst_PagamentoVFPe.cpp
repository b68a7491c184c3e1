// The MF-e card payments on the fake Integrador (injected clock) and the test PostgreSQL: the serial
// prompt and its refusals, an announcement the validator does not take, the validator's amount against
// the card's, the card dialog when the validator has not got the card (OK with nothing typed, typed
// data, Cancelar), the rows written, the last payment identifier, a sale not recorded yet, and the
// fiscal answers of a sale's payments.
#include "ConfigSAT.h"
#include "NotaFiscal.h"
#include "PagamentoVFPe.h"
#include "frmPagamentoVFPe.h"

#include <BancoTeste.h>
#include <ConfigArquivo.h>
#include <EntradaTexto.h>
#include <IntegradorFalsoTeste.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <RespondedorTeste.h>
#include <VOZaSAT.h>
#include <VOZaSATClass.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using testsupport::BancoTeste;
using testsupport::RespondedorTeste;

namespace {

// Makes failed comparisons print readable text instead of QString internals, so the assertions
// below compare both sides through it.
std::string s(const QString& t)
{
    return t.toStdString();
}

// Reads the amount from text, so that cents such as 49.99 are exact and do not pass through a
// binary floating-point value.
plat::Decimal D(const char* t)
{
    return plat::Decimal::deTexto(QString::fromLatin1(t));
}

// The injected clock starts here, and the scripted MF-e reports the same moment in its status, so
// the equipment and the program agree on the time.
const QDateTime kInicio(QDate(2026, 12, 17), QTime(10, 0, 0));
// Stored on company 1 and expected back in both requests of a payment. The other key belongs to
// the POS terminal's row and is expected in the announcement.
const QString kChaveValidador = QStringLiteral("25CFE38D-3B92-46C0-91CA-CFF751A82D3D");
const QString kChaveRequisicao = QStringLiteral("26359854-5698-1365-9856-965478231456");

// The MF-e behind the Integrador, as far as starting it goes: answers its status at once.
class MFeRoteirizado : public TVOZaSATClass {
public:
    // The owner is needed later for its session number; starting and stopping are empty because no
    // equipment stands behind this driver.
    explicit MFeRoteirizado(TVOZaSAT* dono) : TVOZaSATClass(dono) {}
    void Inicializar() override {}
    void DesInicializar() override {}
    // Builds an answer of 28 fields joined by bars, most of them empty. Fields are placed by
    // position, so the list is sized first and the indexes must not shift. Field 0 repeats the
    // session number the owner holds at that moment, which ties the answer to the call being made.
    QByteArray ConsultarStatusOperacional() override
    {
        QStringList c(28);
        c[0] = QString::number(Owner()->numeroSessao());
        c[1] = QStringLiteral("10000");
        c[3] = QStringLiteral("Resposta com Sucesso.");
        c[5] = QStringLiteral("900004019");
        c[17] = kInicio.toString(QStringLiteral("yyyyMMddHHmmss"));
        return c.join(QLatin1Char('|')).toUtf8();
    }
};

// The serial box: what it was asked and what the operator answers (nothing: Cancel).
struct EntradasTeste : plat::IRespondedorEntradas {
    // Installs itself and keeps the responder it replaced, which the destructor puts back. As a
    // member of the fixture it is built anew for each test, so an answer changed in one test does
    // not reach the next.
    EntradasTeste() { anterior = plat::definirRespondedorEntradas(this); }
    ~EntradasTeste() override { plat::definirRespondedorEntradas(anterior); }
    // The box is copied before its value is overwritten, so vistas shows what was pre-filled and
    // not what was answered. On Cancel the value is left untouched. An engaged but empty resposta
    // is different from none: it is an OK with the text erased.
    bool responder(plat::EntradaTexto& e) override
    {
        vistas << e;
        if (!resposta)
            return false;
        e.valor = *resposta;
        return true;
    }
    QList<plat::EntradaTexto> vistas;
    std::optional<QString> resposta = QStringLiteral("POS-0001");
    plat::IRespondedorEntradas* anterior = nullptr;
};

// Joins the configuration, the fake Integrador, its clock and the database so that a payment runs
// its whole path inside one temporary folder. The tests then look at three places: the requests
// the fake received, the boxes shown and the rows written.
class PagamentoVFPe : public ::testing::Test {
protected:
    // The order matters: the program folder is set before the configuration is written under it,
    // the settings are written before the configuration is started, and the driver is replaced
    // only after its current factory has been saved.
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        plat::DefinirPastaPrograma(pasta.path());
        banco = std::make_unique<BancoTeste>();
        const QString cfg = pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
        GravarConfigInteiro(QStringLiteral("RGTIPOSISSAT"), 1, cfg);
        GravarConfigTexto(QStringLiteral("EDSATVERSAOLAYOUT"), QStringLiteral("0,07"), cfg);
        // The same two folders are handed to the fake below. If either pair differed, the program
        // and the fake would be looking at different places and no request would be answered.
        GravarConfigTexto(QStringLiteral("EDMFEINPUT"), pasta.filePath(QStringLiteral("Integrador/Input/")), cfg);
        GravarConfigTexto(QStringLiteral("EDMFEOUTPUT"), pasta.filePath(QStringLiteral("Integrador/Output/")), cfg);
        IniciarConfiguracaoSAT();
        // The factory registry outlives the test, so the current entry is kept here for TearDown
        // to put back.
        m_driverAnterior = FabricaDriverSAT(mfe_Integrador_XML);
        RegistrarDriverSAT(mfe_Integrador_XML, [](TVOZaSAT* dono) { return std::make_unique<MFeRoteirizado>(dono); });
        falso = std::make_unique<TIntegradorFalsoTeste>(pasta.filePath(QStringLiteral("Integrador/Input/")),
                                                        pasta.filePath(QStringLiteral("Integrador/Output/")));
        // The clock holds on to the fake it is given, so the fake is created first and, in
        // TearDown, released after it.
        relogio = std::make_unique<RelogioIntegradorTeste>(kInicio, *falso);
        // These defaults let a payment of 50.00 on the card go through with no further setup; a
        // test that wants a refusal changes just the field it is about.
        falso->Validador.IDPagamento = 1674068;
        falso->Validador.ValorPagamento = QStringLiteral("50.00");
        DefinirInformarCartaoVFPe(&InformarCartaoVFPe);
        // The last identifier is kept outside any TNotaFiscal, so it would otherwise carry over
        // from the test before.
        DefinirUltimoIdPagamentoVFPe(0);
        // Company 1 has one terminal and company 2 has none, which gives the serial test its empty
        // box. The company's CNPJ is stored with punctuation on purpose: one request is expected
        // to carry the digits only and another to carry it as stored. Sale 7 is the recorded sale.
        banco->executar(QStringLiteral(
            "insert into empresas (emp_001, emp_002, emp_004, chaveacessovalidador) values "
            "(1, 'EMPRESA TESTE LTDA', '11.222.333/0001-81', '") + kChaveValidador + QStringLiteral("'), "
            "(2, 'SEM POS LTDA', '99.888.777/0001-66', 'OUTRA');"
            "insert into equipamentospos (chaverequisicao, estabelecimento, serialpos, empresa) values ('") +
            kChaveRequisicao + QStringLiteral("', '10', 'POS-0001', 1);"
            "insert into venda (emp_001, ven_001, sit_001) values (1, 7, 4);"));
    }
    // Clears what lives outside the fixture (dialog function, last identifier, modal handlers,
    // driver factory, program folder) and releases the clock before the fake it uses.
    void TearDown() override
    {
        DefinirInformarCartaoVFPe({});
        DefinirUltimoIdPagamentoVFPe(0);
        plat::LimparManipuladoresModais();
        relogio.reset();
        falso.reset();
        RegistrarDriverSAT(mfe_Integrador_XML, m_driverAnterior);
        FinalizarConfiguracaoSAT();
        banco.reset();
        plat::DefinirPastaPrograma(QString());
    }

    // Announces one card payment on a fresh TNotaFiscal, the "Confirmação POS" box expected.
    bool Enviar(const char* valor, int venda, QList<qint64>& ids, int empresa = 1)
    {
        respostas.esperar();
        TNotaFiscal nota;
        return nota.EnviarPagamento(D("80.00"), D(valor), empresa, venda, ids);
    }

    // The MF-e and the validator share the Integrador, so requests for other components are left
    // out and the counts concern payments alone. Arrival order is kept, and the list grows through
    // the test: callers note its size first and look at what came after.
    QList<TPedidoIntegradorTeste> PedidosVFPe() const
    {
        QList<TPedidoIntegradorTeste> r;
        for (const TPedidoIntegradorTeste& p : falso->Pedidos())
            if (p.componente == QLatin1String("VFP-e"))
                r << p;
        return r;
    }
    QString valor(const QString& sql) { return banco->valor(sql); }

    // A card row as text: the authorisation, card digits, institution, instalments, NSU, amount, type.
    QString LinhaCartao()
    {
        return valor(QStringLiteral(
            "select concat_ws('|', codigoautorizacao, trim(bindocartao), instituicaofinanceira, parcelas, nsupagamento, "
            "valorpagamento::numeric(15,2), tipo, respostapagamentovfpeid) from pagamentorealizadovfpe"));
    }

    QTemporaryDir pasta;
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<TIntegradorFalsoTeste> falso;
    std::unique_ptr<RelogioIntegradorTeste> relogio;
    RespondedorTeste respostas;
    EntradasTeste entradas;

private:
    // The factory in force before SetUp, held for the whole test and registered again at its end.
    TVOZaSATFabricaDriver m_driverAnterior;
};

}  // namespace

TEST_F(PagamentoVFPe, AnunciadoConfirmadoEGravado)
{
    // One free slot, left at 0 so that any write to the caller's list would show.
    QList<qint64> ids{0};
    ASSERT_TRUE(Enviar("50.00", 7, ids));

    // The serial box, pre-filled with the company's POS terminal.
    ASSERT_EQ(entradas.vistas.size(), 1);
    EXPECT_EQ(s(entradas.vistas[0].legenda), "SerialPOS");
    EXPECT_EQ(s(entradas.vistas[0].prompt), "Informe o serial do POS");
    EXPECT_EQ(s(entradas.vistas[0].valor), "POS-0001");
    ASSERT_EQ(respostas.mensagens().size(), 1);
    EXPECT_EQ(s(respostas.mensagens()[0].legenda), "Confirmação POS");
    EXPECT_EQ(s(respostas.mensagens()[0].texto),
              "ID do Pagamento: 1674068. Efetue o pagamento no POS, e em seguida clique Ok para continuar.");

    // The announcement goes first and the status question second, because the question needs the
    // identifier that the announcement's answer brings.
    const QList<TPedidoIntegradorTeste> pedidos = PedidosVFPe();
    ASSERT_EQ(pedidos.size(), 2);
    const TPedidoIntegradorTeste& p = pedidos[0];
    EXPECT_EQ(s(p.metodo), "EnviarPagamento");
    // The first amount given to EnviarPagamento travels as IcmsBase and the second as
    // ValorTotalVenda. The CNPJ stored as 11.222.333/0001-81 is expected as 11222333000181. Each
    // pair is checked on its own, so a failure names the parameter.
    for (const auto& [nome, esperado] : std::vector<std::pair<const char*, QString>>{
             {"chaveAcessoValidador", kChaveValidador},
             {"ChaveRequisicao", kChaveRequisicao},
             {"Estabelecimento", QStringLiteral("10")},
             {"SerialPos", QStringLiteral("POS-0001")},
             {"Cnpj", QStringLiteral("11222333000181")},
             {"IcmsBase", QStringLiteral("80.00")},
             {"ValorTotalVenda", QStringLiteral("50.00")},
             {"HabilitarMultiplosPagamentos", QStringLiteral("true")},
             {"HabilitarControleAntiFraude", QStringLiteral("false")},
             {"CodigoMoeda", QStringLiteral("BRL")},
             {"EmitirCupomNFCE", QStringLiteral("false")},
             {"OrigemPagamento", QStringLiteral("Numero da venda: 7")}})
        EXPECT_EQ(s(p.Parametro(QString::fromLatin1(nome))), s(esperado)) << nome;
    EXPECT_EQ(s(pedidos[1].metodo), "VerificarStatusValidador");
    EXPECT_EQ(s(pedidos[1].Parametro(QStringLiteral("idFila"))), "1674068");
    EXPECT_EQ(s(pedidos[1].Parametro(QStringLiteral("cnpj"))), "11222333000181");
    EXPECT_EQ(s(pedidos[1].Parametro(QStringLiteral("chaveAcessoValidador"))), s(kChaveValidador));

    // The edit time is checked for presence alone, since its value is not fixed by the test.
    EXPECT_EQ(s(valor(QStringLiteral("select concat_ws('|', venda, idpagamentosefaz, empresa, mensagemretorno, "
                                     "edicao is not null) from respostapagamentovfpe"))),
              "7|1674068|1|Pagamento recebido|t");
    // The database generates this id, so it is read back and compared with the last field of the
    // card row, which proves that the card is linked to its announcement.
    const QString resposta = valor(QStringLiteral("select respostapagamentovfpeid from respostapagamentovfpe"));
    EXPECT_EQ(s(LinhaCartao()), s(QStringLiteral("20551|1234|STONE|1|12846|50.00|1|") + resposta));

    EXPECT_EQ(UltimoIdPagamentoVFPe(), 1674068);
    // A recorded sale's announcement is found by its sale: the caller's list stays as it was.
    EXPECT_EQ(ids, QList<qint64>{0});
}

// The validator's amount against the card's, to the cent; the announcement stays either way.
TEST_F(PagamentoVFPe, ValorDoValidadorContraODoCartao)
{
    // A null guardado means that no card row may exist after the payment.
    struct Caso {
        const char* validador;
        const char* cartao;
        bool gravado;
        const char* guardado;
    };
    // One cent under and one cent over are both refused, so the check is equality and not a
    // minimum. "50" against 50.00 passes, which shows that values are compared and not their
    // texts.
    const std::vector<Caso> casos = {
        {"50.00", "50.00", true, "50.00"},
        {"49.99", "50.00", false, nullptr},
        {"50", "50.00", true, "50.00"},
        {"1234.56", "1234.56", true, "1234.56"},
        {"50.01", "50.00", false, nullptr},
    };
    for (const Caso& c : casos) {
        // The card rows carry the announcement's id, so they are deleted before it. Without this
        // the counts below would add up over the cases.
        banco->executar(QStringLiteral("delete from pagamentorealizadovfpe; delete from respostapagamentovfpe"));
        respostas.limpar();
        falso->Validador.ValorPagamento = QString::fromLatin1(c.validador);
        QList<qint64> ids{0};
        // A differing amount is reported by a false return and not by an exception, unlike a
        // missing serial or identifier.
        EXPECT_EQ(Enviar(c.cartao, 7, ids), c.gravado) << c.validador;
        EXPECT_EQ(valor(QStringLiteral("select count(*) from respostapagamentovfpe")), QStringLiteral("1")) << c.validador;
        EXPECT_EQ(s(valor(QStringLiteral("select valorpagamento::numeric(15,2) from pagamentorealizadovfpe"))),
                  c.guardado ? c.guardado : "")
            << c.validador;
    }
}

// A sale not recorded yet: the identifier goes into the caller's last element, the announcement
// names no sale and carries no origin.
TEST_F(PagamentoVFPe, VendaAindaNaoGravada)
{
    // Two elements show that only the last one is filled: {555, 0} becomes {555, 1674068}, and the
    // earlier payment keeps its identifier.
    QList<qint64> ids{555, 0};
    ASSERT_TRUE(Enviar("50.00", 0, ids));
    EXPECT_EQ(ids, (QList<qint64>{555, 1674068}));
    EXPECT_EQ(UltimoIdPagamentoVFPe(), 1674068);
    EXPECT_EQ(s(PedidosVFPe().value(0).Parametro(QStringLiteral("OrigemPagamento"))), "");
    // Without the coalesce, concat_ws would drop the null and the missing sale could not be seen.
    // The sale number 0 must reach the database as null.
    EXPECT_EQ(s(valor(QStringLiteral("select concat_ws('|', coalesce(venda::text, 'nula'), idpagamentosefaz, empresa) "
                                     "from respostapagamentovfpe"))),
              "nula|1674068|1");
    EXPECT_FALSE(LinhaCartao().isEmpty());
}

// The serial box: cancelled it keeps what it showed; an empty answer (or a company without a POS
// terminal, its box empty) stops before anything is sent or written.
TEST_F(PagamentoVFPe, SerialDoPOS)
{
    struct Caso {
        const char* nome;
        int empresa;
        std::optional<QString> resposta;
        const char* preenchido;
        const char* enviado;  // nullptr: refused
    };
    // Cancelling and erasing differ: the first keeps "POS-0001" and sends it, the second leaves
    // nothing to send. For company 2 cancelling also refuses, because the text kept is itself
    // empty.
    const std::vector<Caso> casos = {
        {"cancelada", 1, std::nullopt, "POS-0001", "POS-0001"},
        {"digitada", 1, QStringLiteral("POS-9"), "POS-0001", "POS-9"},
        {"apagada", 1, QString(), "POS-0001", nullptr},
        {"empresa sem POS, cancelada", 2, std::nullopt, "", nullptr},
    };
    for (const Caso& c : casos) {
        banco->executar(QStringLiteral("delete from pagamentorealizadovfpe; delete from respostapagamentovfpe"));
        respostas.limpar();
        entradas.vistas.clear();
        entradas.resposta = c.resposta;
        // The fake keeps the requests of earlier cases, so the old size is the index of the first
        // new one: the announcement.
        const int antes = int(PedidosVFPe().size());
        QList<qint64> ids{0};
        if (c.enviado) {
            EXPECT_TRUE(Enviar("50.00", 7, ids)) << c.nome;
            EXPECT_EQ(s(PedidosVFPe().value(antes).Parametro(QStringLiteral("SerialPos"))), c.enviado) << c.nome;
        } else {
            // Called without Enviar, since the refusal comes before the confirmation box and no
            // message may be shown.
            TNotaFiscal nota;
            try {
                nota.EnviarPagamento(D("80.00"), D("50.00"), c.empresa, 7, ids);
                ADD_FAILURE() << c.nome << ": sem exceção";
            } catch (const plat::Erro& e) {
                EXPECT_EQ(s(e.mensagem()), "O serial do POS é de preenchimento obrigatório.") << c.nome;
            }
            EXPECT_EQ(PedidosVFPe().size(), antes) << c.nome;
            EXPECT_EQ(valor(QStringLiteral("select count(*) from respostapagamentovfpe")), QStringLiteral("0"));
            EXPECT_TRUE(respostas.mensagens().isEmpty());
        }
        // The serial is asked exactly once in every case, refused ones included; there is no
        // second prompt after an empty answer.
        ASSERT_EQ(entradas.vistas.size(), 1) << c.nome;
        EXPECT_EQ(s(entradas.vistas[0].valor), c.preenchido) << c.nome;
    }
}

// The validator took no payment (identifier 0): nothing written, nobody asked to take the card.
TEST_F(PagamentoVFPe, IdPagamentoZero)
{
    falso->Validador.IDPagamento = 0;
    // A value other than 0 is needed here: only then does finding it unchanged prove that the
    // failed announcement did not overwrite it.
    DefinirUltimoIdPagamentoVFPe(99);
    QList<qint64> ids{0};
    TNotaFiscal nota;
    try {
        nota.EnviarPagamento(D("80.00"), D("50.00"), 1, 0, ids);
        ADD_FAILURE() << "sem exceção";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(s(e.mensagem()), "Não foi possível estabelecer comunicação com o Integrador. Contate o suporte.");
    }
    // The announcement itself did go out; what must not follow it is the status question.
    EXPECT_EQ(PedidosVFPe().size(), 1);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from respostapagamentovfpe")), QStringLiteral("0"));
    EXPECT_EQ(ids, QList<qint64>{0});
    EXPECT_EQ(UltimoIdPagamentoVFPe(), 99);
    EXPECT_TRUE(respostas.mensagens().isEmpty());
}

// No payment code to ask about: refused before the validator is asked.
TEST_F(PagamentoVFPe, SemCodigoDePagamento)
{
    TNotaFiscal nota;
    // Blank, zero and non-numeric texts are all treated as no code. The other arguments are valid,
    // so the identifier alone can cause the refusal.
    for (const char* id : {"", "0", "abc", " "}) {
        try {
            nota.VerificarStatusValidador(1, kChaveValidador, QString::fromLatin1(id), QStringLiteral("11222333000181"),
                                          D("50.00"));
            ADD_FAILURE() << "sem exceção: '" << id << "'";
        } catch (const plat::Erro& e) {
            EXPECT_EQ(s(e.mensagem()), "Desculpe, código de pagamento da SEFAZ não informado.") << id;
        }
    }
    EXPECT_TRUE(PedidosVFPe().isEmpty());
}

// The validator has not got the card: the operator types its data. OK with nothing typed records
// empty texts, one instalment and the card amount; Cancelar records nothing and refuses the payment.
TEST_F(PagamentoVFPe, CartaoDigitadoPeloOperador)
{
    // The validator answers but without a payment code, which is what makes the program turn to
    // the card dialog.
    falso->Validador.ComCodigoPagamento = false;
    struct Caso {
        const char* nome;
        std::function<void(TfmPagamentoVFPe*)> preencher;
        bool ok;
        const char* linha;  // without the announcement's id
    };
    // The typed case goes key by key so that the input rules apply: "5x4-3210" loses its other
    // characters and stops at 5432, and "1a23" stops at 12. The NSU keeps its leading zeros
    // because it is text. A typed 0 for the instalments is recorded as 0, while an untouched box
    // gives 1.
    const std::vector<Caso> casos = {
        {"OK vazio", [](TfmPagamentoVFPe*) {}, true, "|||1||1234.56|"},
        {"digitado",
         [](TfmPagamentoVFPe* f) {
             QTest::keyClicks(f->edCodigoAutorizacao, QStringLiteral("A1B2"));
             QTest::keyClicks(f->edFinanceira, QStringLiteral("CIELO"));
             QTest::keyClicks(f->edDocumento, QStringLiteral("000123"));
             // Digits only, four and two at most.
             QTest::keyClicks(f->edBinCartao, QStringLiteral("5x4-3210"));
             QTest::keyClicks(f->edParcelas, QStringLiteral("1a23"));
         },
         true, "A1B2|5432|CIELO|12|000123|1234.56|"},
        {"parcelas zero", [](TfmPagamentoVFPe* f) { QTest::keyClicks(f->edParcelas, QStringLiteral("0")); }, true,
         "|||0||1234.56|"},
        {"cancelado", [](TfmPagamentoVFPe* f) { QTest::keyClicks(f->edFinanceira, QStringLiteral("CIELO")); }, false,
         nullptr},
    };
    for (const Caso& c : casos) {
        banco->executar(QStringLiteral("delete from pagamentorealizadovfpe; delete from respostapagamentovfpe"));
        respostas.limpar();
        int vistos = 0;
        // Registering under the same name replaces the handler of the case before. It holds the
        // case and the counter by reference, so it is meant for the payment made in this same
        // iteration.
        plat::RegistrarManipuladorModal(QStringLiteral("TfmPagamentoVFPe"), [&](QDialog* d) {
            ++vistos;
            auto* f = qobject_cast<TfmPagamentoVFPe*>(d);
            EXPECT_EQ(s(f->windowTitle()), "Informações do cartão");
            c.preencher(f);
            if (c.ok)
                f->btnOk->click();
            else
                f->btnCancelar->click();
            // The click has already set the dialog's result, and returning it makes the caller see
            // what the operator chose.
            return f->result();
        });
        QList<qint64> ids{0};
        EXPECT_EQ(Enviar("1234.56", 7, ids), c.ok) << c.nome;
        EXPECT_EQ(vistos, 1) << c.nome;
        const QString resposta = valor(QStringLiteral("select respostapagamentovfpeid from respostapagamentovfpe"));
        // Even after Cancelar the announcement remains, because it was written before the dialog
        // opened; only the card row is missing.
        EXPECT_FALSE(resposta.isEmpty()) << c.nome;
        EXPECT_EQ(s(LinhaCartao()), c.linha ? s(QString::fromLatin1(c.linha) + QLatin1Char('|') + resposta) : "")
            << c.nome;
    }
}

TEST_F(PagamentoVFPe, DialogoDoCartao)
{
    // Built and examined without being shown, so no modal handler is needed here.
    TfmPagamentoVFPe f;
    EXPECT_EQ(s(f.windowTitle()), "Informações do cartão");
    EXPECT_EQ(s(f.btnCancelar->text()), "Cancelar");
    struct Campo {
        QLineEdit* edit;
        const char* rotulo;
        const char* dica;
        int maximo;
    };
    for (const Campo& c : std::vector<Campo>{
             {f.edCodigoAutorizacao, "Autorização", "Informe o código de autorização", 20},
             {f.edFinanceira, "Instituição Financeira", "Informe a instuição financeira", 20},
             {f.edDocumento, "NSU Documento", "Digite o código do documento.", 20},
             {f.edBinCartao, "Bin do cartão", "Informe os 4 dígitos do cartão", 4},
             {f.edParcelas, "Parcelas", "Informe o número de parcelas.", 2}}) {
        // The label is looked up from its edit, and a missing one has to stop the test before its
        // text is read.
        ASSERT_TRUE(TfmPagamentoVFPe::Rotulo(c.edit)) << c.rotulo;
        EXPECT_EQ(s(TfmPagamentoVFPe::Rotulo(c.edit)->text()), c.rotulo);
        EXPECT_EQ(s(c.edit->toolTip()), c.dica);
        EXPECT_EQ(c.edit->maxLength(), c.maximo) << c.rotulo;
    }
    // Cancelar records nothing and leaves Tag at 0.
    f.btnCancelarClick();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(f.Tag, 0);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from pagamentorealizadovfpe")), QStringLiteral("0"));
}

// The fiscal answer of each recorded card payment of a sale, once each however many POS terminals
// the company has; one the validator does not accept is shown and the others go on.
TEST_F(PagamentoVFPe, RespostaFiscalDaVenda)
{
    // The second terminal is there to expose a query that multiplies payments by terminals: two
    // payments and two terminals would then give four requests instead of two. The key written to
    // the sale is the one each answer must quote.
    banco->executar(QStringLiteral(
        "insert into equipamentospos (chaverequisicao, estabelecimento, serialpos, empresa) values ('X', '11', 'POS-2', 1);"
        "update venda set ven_038 = '35261211222333000181599000040190000024306370' where ven_001 = 7;"));
    QList<qint64> ids{0};
    ASSERT_TRUE(Enviar("50.00", 7, ids));
    // A new identifier and code make the second payment distinguishable from the first in the
    // requests.
    falso->Validador.IDPagamento = 1674069;
    falso->Validador.CodigoPagamento = QStringLiteral("12847");
    ASSERT_TRUE(Enviar("50.00", 7, ids));
    const int antes = int(PedidosVFPe().size());

    falso->Validador.IdRespostaFiscal = QStringLiteral("885471");
    TNotaFiscal nota;
    nota.RespostaFiscal(1, 7);
    QList<TPedidoIntegradorTeste> pedidos = PedidosVFPe().mid(antes);
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(s(pedidos[0].metodo), "RespostaFiscal");
    // Here the CNPJ goes with its punctuation, as stored, while the announcement carries digits
    // only. The remaining values come from the card row and the sale.
    for (const auto& [nome, esperado] : std::vector<std::pair<const char*, const char*>>{
             {"idFila", "1674068"},
             {"ChaveAcesso", "35261211222333000181599000040190000024306370"},
             {"Nsu", "12846"},
             {"NumerodeAprovacao", "20551"},
             {"Bandeira", "STONE"},
             {"Adquirente", "1"},
             {"CNPJ", "11.222.333/0001-81"},
             {"ImpressaoFiscal", ""},
             {"NumeroDocumento", "7"}})
        EXPECT_EQ(s(pedidos[0].Parametro(QString::fromLatin1(nome))), esperado) << nome;
    EXPECT_EQ(s(pedidos[1].Parametro(QStringLiteral("idFila"))), "1674069");
    EXPECT_EQ(respostas.mensagens().size(), 2);  // the two "Confirmação POS"

    respostas.limpar();
    respostas.esperar(2);
    falso->Validador.IdRespostaFiscal = QStringLiteral("0");
    nota.RespostaFiscal(1, 7);
    // Two requests from the first call and two from this one: answering a payment does not mark it
    // as done, and the first refusal does not stop the second payment.
    EXPECT_EQ(PedidosVFPe().size(), antes + 4);
    ASSERT_EQ(respostas.mensagens().size(), 2);
    for (const plat::Mensagem& m : respostas.mensagens()) {
        EXPECT_EQ(s(m.legenda), "Resposta Fiscal");
        EXPECT_EQ(s(m.texto), "Erro no resposta fiscal, consulto o suporte.");
        EXPECT_EQ(m.icone, plat::Icone::Erro);
    }
    // Another company's sale of the same number has nothing to answer.
    nota.RespostaFiscal(2, 7);
    EXPECT_EQ(PedidosVFPe().size(), antes + 4);
}
