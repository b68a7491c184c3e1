// The program's fiscal-printer wiring: the closing screen on the ECF route reaches the route's
// generator through the program's adapter, whose printer is activated inside the closing's handling
// of errors, and prints on the emulated Bematech (the warning of a receipt not written back shown, a
// closing cut off after its receipt resumed without a second one); the list of fiscal sales cancels
// through the door the program installs, not the stand-in; and the printer search leaves this
// terminal's scale and POS printers alone.
#include "ApoioFechamento.h"
#include "FixtureApp.h"

#include <CancelamentoECF.h>
#include <ConsultaVendasFiscais.h>
#include <ConfigArquivo.h>
#include <GeradorECF.h>
#include <GerarECFPrograma.h>
#include <PastaPrograma.h>
#include <RespondedorTeste.h>
#include <RotaFiscalPrograma.h>
#include <Segredos.h>
#include <ServicoFechamento.h>
#include <Telas.h>
#include <TiposTrava.h>
#include <VOZaDevice.h>
#include <VOZaECFDrivers.h>
#include <frmConfirmacaoSenha.h>
#include <frmConsVendaSAT.h>
#include <frmControleMesaFechamento.h>
#include <frmMemo.h>

#include <DecimalTeste.h>
#include <EmuladorBematech.h>
#include <PortasCOMIsoladas.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>

#include <algorithm>

namespace {

const QString kProblema = QStringLiteral("Problema ao gerar cupom fiscal. Detalhes do erro:\r\n");
const QString kSemPorta = QStringLiteral("Porta COM9 não encontrada");

class GerarECFPrograma : public TesteApp {
public:
    using TesteApp::banco;
    using TesteApp::pasta;
    static QString cfg() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }

protected:
    testsupport::PapelBanco papelBanco() const override { return testsupport::PapelBanco::Login; }
    void SetUp() override
    {
        TesteApp::SetUp();
        RegistrarDriversECF();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        testsupport::abrirCaixaNesteTerminal(banco->conexao());
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_mesa = true where usu_001 = 1;"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 11, 'MESA 03', 3, 8);"
            "insert into materiais (emp_001, mat_001, mat_003) values (1, 1, 'CERVEJA');"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_fiado, dias, id_conta, sit_001) values "
            "(1, 3, 'DINHEIRO', 1, false, 0, null, 4);"
            "insert into venda (emp_001, ven_001, ven_024, ven_025, sit_001, ven_009, ven_029, dat_001_1) values "
            "(1, 1, 'M', 11, 8, 80.00, 101, '2027-02-10 12:00');"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, gar_001, "
            "data_hora_lancamento) values (1, 1, 1, 1, 1, 80.00, 80.00, 4, 1, localtimestamp);"));
        entrarComoCaixa();
        menu = iniciarMenu();
        plat::Conexao::definirPrincipal(&banco->conexao());
        // A Bematech on a serial port that leads nowhere.
        TVOZaDevice::DefinirCaminhoCOM(9, QDir(pasta()).filePath(QStringLiteral("sem-impressora")));
        GravarConfigInteiro(QStringLiteral("CBECFMODELO"), int(ecfBematech), cfg());
        GravarConfigTexto(QStringLiteral("CBECFPORTA"), QStringLiteral("COM9"), cfg());
    }

    void TearDown() override
    {
        fechamento::DefinirRotaFiscal(nullptr);
        TVOZaDevice::RestaurarCaminhosPadrao();
        menu.reset();
        TesteApp::TearDown();
    }

    // The list of fiscal sales, ECF filter, today: the sale's receipt cancelled as a manager with a
    // justification, through whatever the program installed. The boxes shown.
    QStringList cancelarPelaLista(int linhas)
    {
        {
            plat::Consulta q(&banco->conexao());
            q.definirSQL(QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001, b_cancelamento_mesa, "
                                        "b_cancelamento_balcao) values (2, 'Usuário GERENTE', 'GERENTE', :s, 4, true, true)"));
            q.parametro(QStringLiteral("s"), plat::GerarHashSenha(QStringLiteral("G2")));
            q.executar();
        }
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [](QDialog* d) {
            auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
            c->edUsuario->setText(QStringLiteral("GERENTE"));
            c->edSenha->setText(QStringLiteral("G2"));
            c->btConfirmaClick();
            return c->result();
        });
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmMemo"), [](QDialog* d) {
            auto* m = static_cast<TfrmMemo*>(d);
            m->Memo1->setPlainText(QStringLiteral("Cliente desistiu da compra"));
            m->btConfirmaClick();
            return m->result();
        });
        TfrmConsVendaSAT f(nullptr);
        f.dtInicial->setDate(QDate::currentDate().addDays(-1));
        f.dtFinal->setDate(QDate::currentDate().addDays(1));
        f.rgTipoFiscal->button(int(TTipoFiscalFiltro::ECF))->setChecked(true);
        f.rgTipoFiscalClick();
        f.Pesquisar();
        EXPECT_EQ(f.qrVendasSAT().size(), linhas);
        testsupport::RespondedorTeste r;
        r.esperar(5);
        f.btnCancelarCupomClick();
        return r.textos();
    }

    QString venda()
    {
        return banco->valor(QStringLiteral("select concat_ws('|', v::text, (select count(*) from encerravenda), "
                                           "(select count(*) from caixaitem)) from venda v where ven_001 = 1"));
    }

    std::unique_ptr<TfrmMenu> menu;
};

// The program's route with the chooser answering "ECF".
struct RotaECF : programa::TRotaFiscalPrograma {
    fechamento::TEscolhaRotaFiscal ChamaFiscal(QWidget*) override { return {1, QStringLiteral("ECF")}; }
};

// The sale as the receipt leaves it: status, tipofiscal, numero_cupom, ven_038, the pending COO.
const QString kSqlCupom = QStringLiteral(
    "select concat_ws('|', sit_001, coalesce(tipofiscal, '-'), coalesce(numero_cupom::text, '-'), coalesce(ven_038, '-'), "
    "coalesce(ecf_coo_pendente::text, '-')) from venda where ven_001 = 1");

// The terminal's fiscal printer, an emulated Bematech with the 18 % rate and cash, where the settings
// put it; the shop's product and cash form carry the printer's codes, and the program's route answers
// "ECF".
struct ImpressoraEmulada {
    explicit ImpressoraEmulada(GerarECFPrograma& t)
        : estado(QDir(t.pasta()).filePath(QStringLiteral("bematech.estado"))),
          emu(11, ecfteste::EmuladorBematech::Protocolo::MFD, preparado(estado))
    {
        GravarConfigTexto(QStringLiteral("CBECFPORTA"), QStringLiteral("COM11"), GerarECFPrograma::cfg());
        GravarConfigInteiro(QStringLiteral("edECFTimeOut"), 3, GerarECFPrograma::cfg());
        // The printer keeps its payment indexes with two digits.
        GravarConfigLogico(QStringLiteral("ckECFindiceFormaPagDuasCasas"), true, GerarECFPrograma::cfg());
        t.banco->executar(QStringLiteral(
            "update empresas set crt_codigo = 3;"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'BAR');"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "update materiais set id_setor = 1, uni_001 = 1, cst_consumidor = 0, cso_codigo = 102, icms = 18, ncm = '22030000';"
            "update formapgto set codigo_ecf = 1, b_tef = false;"));
        fechamento::DefinirRotaFiscal(&rota);
    }
    static QString preparado(const QString& arquivo)
    {
        ecfteste::EstadoFiscalEmulado e;
        e.aliquotas[1] = {testsupport::D("18.00"), false};
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), plat::Decimal(), false};
        e.gravar(arquivo);
        return arquivo;
    }
    ecfteste::EstadoFiscalEmulado impressora() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(estado);
        return e;
    }
    // The table's closing screen with 100,00 in cash keyed.
    std::unique_ptr<fechamento::TfrmControleMesaFechamento> fechamento(GerarECFPrograma& t)
    {
        auto f = std::make_unique<fechamento::TfrmControleMesaFechamento>(nullptr, 1, 0, false);
        f->executarFormShow();
        f->aoImprimirRelatorio = testsupport::capturarEmPdf(trabalhos, t.pasta());
        f->insereParcela(3, QStringLiteral("DINHEIRO"), testsupport::D("100.00"), QString(), true, false, false, false);
        return f;
    }

    ecfteste::PortasCOMIsoladas portas;
    QString estado;
    ecfteste::EmuladorBematech emu;
    RotaECF rota;
    QList<testsupport::TrabalhoRelatorio> trabalhos;
};

// A printer that cannot be activated raises while the adapter creates the route's generator: the
// closing shows its own box with the printer's text, and nothing of the closing stays.
TEST_F(GerarECFPrograma, ImpressoraQueNaoAtivaChegaAoAvisoDoFechamento)
{
    RotaECF rota;
    ASSERT_NE(dynamic_cast<programa::TGerarECFFechamento*>(rota.CriarECF().get()), nullptr);
    fechamento::DefinirRotaFiscal(&rota);
    const QString antes = venda();
    auto f = std::make_unique<fechamento::TfrmControleMesaFechamento>(nullptr, 1, 0, false);
    f->executarFormShow();
    f->insereParcela(3, QStringLiteral("DINHEIRO"), testsupport::D("80.00"), QString(), true, false, false, false);
    testsupport::RespondedorTeste r;
    r.esperar();
    f->btConfirmaClick();
    ASSERT_EQ(r.mensagens().size(), 1) << r.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(r.mensagens()[0].texto, kProblema + kSemPorta);
    EXPECT_EQ(r.mensagens()[0].icone, plat::Icone::Erro);
    EXPECT_EQ(f->Tag, 0);
    EXPECT_EQ(venda(), antes);
}

// The list of fiscal sales cancels an ECF receipt through the door the program installs: the
// printer's own failure reaches the operator, not the stand-in's notice, and the sale stays active.
TEST_F(GerarECFPrograma, ListaDeVendasFiscaisCancelaPelaPortaInstalada)
{
    banco->executar(QStringLiteral(
        "update venda set sit_001 = 1, ven_024 = 'B', tipofiscal = 'ECF', numero_cupom = 41, ven_038 = '41', "
        "ven_037 = localtimestamp where ven_001 = 1;"
        "insert into caixaitem (id_empresa, id_caixa, item, id_venda) values (1, 1, 1, 1);"
        "insert into encerravenda (emp_001, enc_001, ven_001, enc_002) values (1, 1, 1, localtimestamp)"));
    const auto telas = programa::InstalarTelas(nullptr);
    EXPECT_NE(dynamic_cast<programa::TCancelamentoECFPrograma*>(&CancelamentoECF()), nullptr);
    EXPECT_EQ(cancelarPelaLista(1), QStringList{kSemPorta});
    EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', sit_001, coalesce(ven_034, '-')) from venda where ven_001 = 1")),
              QStringLiteral("1|-"));
}

// The whole road on the emulated Bematech: a table closed on "ECF" through the screen prints its
// receipt, paid with the amount tendered, and the sale keeps the receipt's COO; the list of fiscal
// sales then cancels that receipt, the printer's last, and inactivates the sale.
TEST_F(GerarECFPrograma, MesaFechadaNoECFImprimeECanceladaPelaLista)
{
    ImpressoraEmulada b(*this);
    auto f = b.fechamento(*this);
    testsupport::RespondedorTeste r;
    f->btConfirmaClick();
    EXPECT_TRUE(r.mensagens().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(banco->valor(kSqlCupom), QStringLiteral("1|ECF|1|1|-"));
    EXPECT_EQ(b.impressora().COO, 1);
    EXPECT_EQ(b.impressora().formasPagamento.value(1).total, testsupport::D("100.00"));

    // The list of fiscal sales cancels it through the door the program installs.
    const auto telas = programa::InstalarTelas(nullptr);
    b.emu.limparQuadros();
    const QStringList caixas = cancelarPelaLista(1);
    EXPECT_FALSE(caixas.contains(QStringLiteral("Módulo ainda não disponível nesta versão."))) << caixas.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', sit_001, ven_034) from venda where ven_001 = 1")),
              QStringLiteral("2|1"));
    const QList<QByteArray> comandos = b.emu.comandos();
    EXPECT_EQ(std::count_if(comandos.begin(), comandos.end(), [](const QByteArray& c) { return c.startsWith("\x1C\x0E"); }), 1);
}

// The receipt closed but the sale could not be told (its write-back failed twice): the closing was
// told true, so the program's adapter shows the route's warning, and the closing completes with the
// receipt's mark left for the printer to settle.
TEST_F(GerarECFPrograma, CupomEmitidoSemRetornoMostraOAvisoEConcluiOFechamento)
{
    ImpressoraEmulada b(*this);
    banco->executarComoDono(QStringLiteral(
        "create sequence falha_retorno;"
        "create function falhar_retorno() returns trigger language plpgsql as $$ begin"
        " if new.numero_cupom is not null and new.tipofiscal = 'ECF' and nextval('falha_retorno') <= 2 then"
        " raise exception 'disco cheio'; end if; return new; end $$;"
        "create trigger tg_falha_retorno before update on venda for each row execute function falhar_retorno();"));
    auto f = b.fechamento(*this);
    testsupport::RespondedorTeste r;
    r.esperar();
    f->btConfirmaClick();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(r.mensagens()[0].texto.startsWith(QStringLiteral("Cupom fiscal COO 1 emitido, mas não gravado na venda: ")))
        << r.mensagens()[0].texto.toStdString();
    EXPECT_TRUE(r.mensagens()[0].texto.contains(QStringLiteral("disco cheio")));
    EXPECT_EQ(r.mensagens()[0].icone, plat::Icone::Aviso);
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(banco->valor(kSqlCupom), QStringLiteral("1|-|-|-|1"));
    EXPECT_EQ(b.impressora().COO, 1);
}

// The program stopped after the printer closed the receipt and before the sale was written back
// (the closing's records in, the sale's mark on that receipt): "Confirma" again resumes that closing
// through the program's route, the printer settles the mark, and no second receipt is printed.
TEST_F(GerarECFPrograma, FechamentoCortadoAposOCupomERetomadoSemSegundoCupom)
{
    ImpressoraEmulada b(*this);
    auto f = b.fechamento(*this);
    {
        auto c = banco->novaConexao(QStringLiteral("terminal_cortado"));
        fechamento::TServicoFechamento s(f->cdsVendaMesa, *f->cdsParcelasPagamentos);
        s.conexao = c.get();
        ASSERT_TRUE(s.TravaFechamento());
        ASSERT_TRUE(s.GravaFechamento(-1));
        // The receipt printed and closed; the mark that names it is all the sale got.
        banco->executarComoDono(QStringLiteral(
            "create function falhar_retorno() returns trigger language plpgsql as $$ begin"
            " if new.tipofiscal = 'ECF' then raise exception 'terminal desligado'; end if; return new; end $$;"
            "create trigger tg_falha_retorno before update on venda for each row execute function falhar_retorno();"));
        GerarECF g(c.get());
        ASSERT_TRUE(g.Emitir(1, 1));
        banco->executarComoDono(QStringLiteral("drop trigger tg_falha_retorno on venda"));
    }
    for (int i = 0; i < 5000 && banco->valor(QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and "
                                                             "classid = %1 and database = (select oid from pg_database where "
                                                             "datname = current_database())")
                                                  .arg(int(TipoTrava::FechamentoVenda))) != QLatin1String("0");
         ++i)
        QThread::msleep(2);
    ASSERT_EQ(banco->valor(kSqlCupom), QStringLiteral("8|-|-|-|1"));

    // Keyed otherwise this time: the resumed closing keeps the payments its receipt was made of.
    f->cdsParcelasPagamentos->limpar();
    f->insereParcela(3, QStringLiteral("DINHEIRO"), testsupport::D("120.00"), QString(), true, false, false, false);
    testsupport::RespondedorTeste r;
    r.esperar();
    f->btConfirmaClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Um fechamento desta venda foi interrompido antes do documento fiscal e foi "
                                                     "retomado: a venda foi fechada com os pagamentos dele.")});
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(banco->valor(kSqlCupom), QStringLiteral("1|ECF|1|1|-"));
    EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', (select count(*) from encerravenda), "
                                          "(select string_agg(ite_003 || ':' || coalesce(troco_dinheiro, 0), ',') from encerravendaitem))")),
              QStringLiteral("1|100.00:0.00"));
    EXPECT_EQ(b.impressora().COO, 1);
}

// The ports the printer search leaves alone: the scale's, and the port of each printer role in
// ESC/POS mode that has its printer file, each once whatever its letter case.
TEST_F(GerarECFPrograma, PortasExcluidasSaoBalancaEImpressorasPOS)
{
    struct Papel {
        const char* papel;
        int modo;           // 1: ESC/POS
        const char* porta;  // null: no printer file
    };
    const Papel papeis[] = {
        {"BALCAO", 1, "/dev/ttyS1"}, {"COZINHA", 0, "/dev/ttyS2"}, {"BAR", 1, nullptr},
        {"CAIXA", 1, "/DEV/TTYS1"},  {"DELIVERY", 2, "COM4"},      {"TERMICA", 1, "COM3"},
    };
    GravarConfigTexto(QStringLiteral("CBBALANCAPORTASERIAL"), QStringLiteral(" COM2 "), cfg());
    for (const Papel& p : papeis) {
        const QString papel = QString::fromLatin1(p.papel);
        GravarConfigInteiro(QStringLiteral("CXMODOIMP") + papel, p.modo, cfg());
        if (p.porta)
            GravarConfigTexto(QStringLiteral("PORTA"), QString::fromLatin1(p.porta),
                              plat::CaminhoPrograma(QStringLiteral("CONF/IMP_") + papel + QStringLiteral(".xml")));
    }
    EXPECT_EQ(programa::PortasExcluidasECF(),
              (QStringList{QStringLiteral("COM2"), QStringLiteral("/dev/ttyS1"), QStringLiteral("COM3")}));
}

}  // namespace
