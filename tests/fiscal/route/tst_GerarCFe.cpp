// The sale made a CF-e on the fake SAT device: the receipt chosen by the till's print mode, the
// sale and its cancellation printed on the POS printer, the columns the write-back fills, and the request's amounts for the cases that matter (tax estimates
// and their text, the reduced ICMS base, the one-cent floor, the subtotal netting, items left out and
// the k-th item matched, the change, the regime, CST and payment refusals).
#include "FixtureCFe.h"

#include <AutorizarCFe.h>
#include <CancelarCFe.h>
#include <ImpressaoCFe.h>
#include <MensagensSAT.h>
#include <DispositivoMFeFalso.h>
#include <IntegradorFalsoTeste.h>
#include <TiposTrava.h>

#include <VOZaPosPrinter.h>
#include <VOZaSAT.h>
#include <VOZaSATExtratoESCPOS.h>
#include <VOZaSATExtratoFortes.h>
#include <vovCFe.h>

#include <functional>

using namespace testsupport;

namespace {

// Texts are compared as std::string, so a failed check prints them readable in the test's output.
std::string s(const QString& t)
{
    return t.toStdString();
}

// The main window's printer as the program lends it: set-up succeeds or fails as told.
struct ImpressoraTeste : IImpressoraPOSPrograma {
    // Lent by address, so the object must outlive the time it is registered as the program's
    // printer.
    TVOZaPosPrinter impressora;
    bool configura = true;
    // One entry per set-up request, added before the outcome is known: a refused set-up is counted
    // as well.
    QStringList papeis;
    TVOZaPosPrinter* VOZaPosPrinter1() override { return &impressora; }
    bool ConfiguraImpressoraPOS(const QString& papel) override
    {
        papeis << papel;
        return configura;
    }
};

// The main window's printer set up for the till as the program does it (an Epson on a file port),
// every send taken by the test: the receipt's tag text as the buffer held it, the sale's key as the
// database held it when the bytes went out, and a printer that may be switched off.
struct ImpressoraPOSFalsa : IImpressoraPOSPrograma {
    // Both callbacks capture this, so the object has to stay where it was built. A copy would
    // carry callbacks that still write into the first one.
    ImpressoraPOSFalsa(const QString& arquivo, std::function<QString()> chaveDaVenda)
        : arquivo(arquivo), chaveDaVenda(std::move(chaveDaVenda))
    {
        impressora.OnEnviarStringDevice = [this](const QByteArray& bytes, bool& tratado) {
            // Thrown before anything is recorded, so chaveAoImprimir and enviado hold accepted
            // sends only. The exception's text is what the tests later look for after "falha na
            // impressão: ".
            if (desligada)
                throw EPosPrinterException(QStringLiteral("Impressora Desligada"));
            // The member must be named through this->, because the constructor's parameter of the
            // same name hides it and has already been moved from. The key is looked up afresh at
            // each send, which is what shows whether the sale was written before the printing.
            chaveAoImprimir << this->chaveDaVenda();
            enviado += bytes;
            tratado = true;
        };
        // Each change to the buffer rebuilds the text from all its lines. The change that empties
        // it is skipped, otherwise the receipt's text would be gone by the time the test reads it.
        impressora.Buffer().OnMudou = [this] {
            if (impressora.Buffer().Count() == 0)
                return;
            texto.clear();
            // The buffer holds bytes in the printer's encoding. They are turned back into text
            // here so that accented words can be searched for as QString.
            for (const QByteArray& l : impressora.Buffer().Linhas())
                texto += TVOZaPosPrinter::AnsiParaTexto(l) + QLatin1Char('\n');
        };
    }
    TVOZaPosPrinter* VOZaPosPrinter1() override { return &impressora; }
    // The set-up succeeds whatever the state of desligada: a printer switched off fails only when
    // bytes are sent. That separates this fake from ImpressoraTeste, whose failure comes at
    // set-up.
    bool ConfiguraImpressoraPOS(const QString& papel) override
    {
        papeis << papel;
        impressora.SetModelo(TVOZaPosPrinterModelo::ppEscPosEpson);
        // Model and port are set before Ativar, so the printer is activated with them in place.
        impressora.SetPorta(QStringLiteral("FILE:") + arquivo);
        impressora.Ativar();
        return true;
    }

    TVOZaPosPrinter impressora;
    QString arquivo;
    // A callable rather than a value, as a test moves on to further sales with the same printer
    // and the key asked for must be the current sale's.
    std::function<QString()> chaveDaVenda;
    bool desligada = false;
    QStringList papeis;
    // The last non-empty state of the buffer, while enviado piles up the raw bytes of all accepted
    // sends until a test clears it.
    QString texto;
    QByteArray enviado;
    // A receipt may go out in more than one send, so the tests check every entry and never an
    // exact count.
    QStringList chaveAoImprimir;
};

// A value of the request: the key of the sale, or of its n-th item or payment.
QString Campo(const TObjetoJSON& o, const QString& chave)
{
    // A missing key gives "<ausente>" while a key present with no text gives "". The tests rely on
    // the difference: Prod_Descto is left out, codigo_anp is sent empty.
    const TValorJSON* v = o.Valor(chave);
    return v ? v->texto() : QStringLiteral("<ausente>");
}
QString CampoDe(const TObjetoJSON& o, const char* lista, int n, const QString& chave)
{
    // n counts from 0 in the request's own list, where items left out of the sale have no place. A
    // missing list, an n past its end or an entry that is no object gives "<sem entrada>", kept
    // apart from a key missing inside an entry.
    const TValorJSON* l = o.Valor(QString::fromLatin1(lista));
    if (!l || n >= int(l->lista().size()) || !l->lista()[n].objeto())
        return QStringLiteral("<sem entrada>");
    return Campo(*l->lista()[n].objeto(), chave);
}
int Contar(const TObjetoJSON& o, const char* lista)
{
    // A missing list gives -1, so it cannot pass for an empty one.
    const TValorJSON* l = o.Valor(QString::fromLatin1(lista));
    return l ? int(l->lista().size()) : -1;
}

class GerarCFeTeste : public EmissaoCFe {};

}  // namespace

// The choice shows right after construction: AutorizarCFe and CancelarCFe each pick their receipt
// in the constructor, from the till's mode and the lent printer. Modes 0 and 2 lead to the report
// receipt, 1 to the POS one.
TEST_F(GerarCFeTeste, PrepararImpressaoPeloModoDoCaixa)
{
    ImpressoraTeste pos;
    DefinirImpressoraPOSPrograma(&pos);
    texto("CAMIMPCAIXA", QStringLiteral("Caixa Termica"));
    const QString falhaAutorizar = QStringLiteral("Não foi possível iniciar a impressora! Verifique as configurações, se a "
                                                  "impressora está ligada e devidamente conectada.");
    const QString falhaCancelar = QStringLiteral("Não foi possível iniciar a impressora! Verifique as configurações, se a "
                                                 "impressora está ligada e devidaemente conectada.");
    struct Caso {
        int modo;
        bool configura;
        bool POS;
    };
    // The last case repeats mode 1 with a set-up that fails; its POS field is not read, since that
    // branch ends with its own continue.
    for (const Caso& c : {Caso{0, true, false}, Caso{1, true, true}, Caso{2, true, false}, Caso{1, false, true}}) {
        SCOPED_TRACE(c.modo);
        // The mode has to be stored before the two objects are built, as they are checked without
        // any further call.
        inteiro("CXMODOIMPCAIXA", c.modo);
        pos.configura = c.configura;
        pos.papeis.clear();
        // A failed set-up must come out of the constructor itself, so reaching ADD_FAILURE means
        // the object was built without complaint. Each class has its own message, and each has
        // asked for the paper once, which makes two entries.
        if (!c.configura) {
            try {
                AutorizarCFe b;
                ADD_FAILURE() << "sem erro";
            } catch (const std::exception& e) {
                EXPECT_EQ(s(QString::fromUtf8(e.what())), s(falhaAutorizar));
            }
            try {
                CancelarCFe b;
                ADD_FAILURE() << "sem erro";
            } catch (const std::exception& e) {
                EXPECT_EQ(s(QString::fromUtf8(e.what())), s(falhaCancelar));
            }
            EXPECT_EQ(pos.papeis, (QStringList{"CAIXA", "CAIXA"}));
            continue;
        }
        AutorizarCFe a;
        CancelarCFe k;
        if (c.POS) {
            // Addresses are compared, not contents: the SAT component must point at the very
            // receipt object held by the same instance.
            EXPECT_EQ(a.VOZaSAT().Extrato(), &a.ExtratoPOS());
            EXPECT_EQ(k.VOZaSAT().Extrato(), &k.ExtratoPOS());
            // The receipt prints through the program's own printer and not through a second one on
            // the same port.
            EXPECT_EQ(a.ExtratoPOS().PosPrinter(), &pos.impressora);
            EXPECT_TRUE(a.ExtratoPOS().ImprimeQRCode);
            EXPECT_TRUE(a.ExtratoPOS().ImprimeEmUmaLinha);
            EXPECT_EQ(pos.papeis, (QStringList{"CAIXA", "CAIXA"}));
            // The cancellation's report receipt keeps its own set-up, unused.
            EXPECT_EQ(k.Extrato().LarguraBobina, 290);
            EXPECT_TRUE(k.Extrato().MostraPreview);
            continue;
        }
        // Both classes must set their report receipt up alike. The width of 280 and the preview
        // switched off differ from the 290 and preview on seen in the POS case, so these checks
        // fail if the set-up is skipped.
        for (TVOZaSATExtratoFortes* e : {&a.Extrato(), &k.Extrato()}) {
            EXPECT_EQ(e->LarguraBobina, 280);
            EXPECT_EQ(e->MargemSuperior, 2);
            EXPECT_EQ(e->MargemInferior, 20);
            EXPECT_EQ(e->MargemEsquerda, 0);
            EXPECT_EQ(e->MargemDireita, 2);
            EXPECT_FALSE(e->MostraPreview);
            EXPECT_FALSE(e->MostraSetup);
            EXPECT_TRUE(e->ImprimeQRCode);
            EXPECT_EQ(s(e->MsgAppQRCode), s(QStringLiteral("Consulte o QR Code pelo aplicativo  \"De olho na nota\" disponível "
                                                           "na AppStore (Apple) e PlayStore (Android)")));
            EXPECT_EQ(s(e->Site), "www.kestrunova.com.br");
            EXPECT_EQ(s(e->Sistema), "Kestrunova - sistema para restaurantes");
            EXPECT_EQ(s(e->Impressora), "Caixa Termica");
        }
        EXPECT_EQ(a.VOZaSAT().Extrato(), &a.Extrato());
        EXPECT_EQ(k.VOZaSAT().Extrato(), &k.Extrato());
        // In the report modes the POS printer is not even asked to set itself up, so a till
        // without one can still issue.
        EXPECT_TRUE(pos.papeis.isEmpty());
    }
    // The registered pointer refers to a local of this test and has to be withdrawn before that
    // local goes, or the next test would use a dead printer.
    DefinirImpressoraPOSPrograma(nullptr);
}

// A sale of three items (one left out) with a customer, a discount and an addition, cash with change
// and a debit card: what the request carried and every column the write-back filled.
TEST_F(GerarCFeTeste, AutorizarGravaAVendaEImprime)
{
    // The device registered the company in the Simples Nacional.
    dispositivo.Alterar([](satfalso::TEstadoSATFalso& e) { e.emitCRegTrib = "1"; });
    // The items sent are 2 x 5.00 and 1 x 8.50, in all 18.50; the 7.00 item carries status 2 and
    // stays out. Discount 1.00 against addition 0.50 leaves a discount of 0.50, hence the total of
    // 18.00 checked below.
    criarVenda(10, {{1, "2", "5.00"}, {1, "1", "7.00", 2}, {2, "1", "8.50"}}, {{1, "15.00", "5.00"}, {3, "3.50"}}, "1.00", "0.50",
               QStringLiteral("111.444.777-35"));
    // The sale is let go before its receipt prints.
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    // Starts as a value the check below refuses, so the test also fails if the print hook never
    // runs.
    plat::DetentorTrava durante = plat::DetentorTrava::EstaSessao;
    // The hook runs while the receipt is being printed and asks over a second connection, which
    // sees the lock as another terminal would.
    fila.aoImprimir = [&] {
        durante = DetentorDaTrava(*outro, TipoTrava::EmissaoCFe, plat::ChaveTrava(QStringLiteral("venda:1"), 10));
    };
    // Passed in so that the request it built can still be read after the call.
    GerarCFe g;
    ASSERT_EQ(s(emitir(10, &g)), "true 6000 Emitido com sucesso + conteúdo notas.");
    EXPECT_EQ(fila.impressos, 1);
    EXPECT_EQ(durante, plat::DetentorTrava::Nenhum);
    EXPECT_EQ(chamadas("EnviarDadosVenda"), 1);

    const TObjetoJSON& p = g.pedido;
    EXPECT_EQ(s(Campo(p, "NumeroCaixa")), "1");
    EXPECT_EQ(s(Campo(p, "Ambiente")), "P");
    EXPECT_EQ(s(Campo(p, "Dest_CNPJCPF")), "111.444.777-35");
    EXPECT_EQ(s(Campo(p, "Emit_RegTrib")), "1");
    EXPECT_EQ(s(Campo(p, "DescSubtotal")), "0.50");
    // Discount and addition never go together: only the net one is sent, and the other key is
    // absent, not zero.
    EXPECT_EQ(s(Campo(p, "AcrescSubtotal")), "<ausente>");
    // An estimate of zero is left out as a value, yet the text in InfAdicCFe is still written with
    // its zero amounts.
    EXPECT_EQ(s(Campo(p, "vLei12741")), "<ausente>");
    EXPECT_EQ(s(Campo(p, "Logradouro")), "<ausente>");
    EXPECT_EQ(s(Campo(p, "totCFe")), "18.00");
    EXPECT_EQ(s(Campo(p, "InfAdicCFe")),
              s(QStringLiteral("Tributos Incidentes Lei Federal 12.741/12 - Total R$ 0,00 ;Federal R$ 0,00 ;Estadual R$ 0,00 "
                               ";Municipal R$ 0,00")));
    // Asserted, because the checks below index into the list. The sale's third item is entry 1
    // here, the second having been left out.
    ASSERT_EQ(Contar(p, "SecProdutos"), 2);
    EXPECT_EQ(s(CampoDe(p, "SecProdutos", 1, "Prod_Codigo")), "2");
    EXPECT_EQ(s(CampoDe(p, "SecProdutos", 1, "ICMS_CSTCSOSN")), "500");
    EXPECT_EQ(s(CampoDe(p, "SecProdutos", 1, "PIS_CST")), "01");
    EXPECT_EQ(s(CampoDe(p, "SecProdutos", 1, "PIS_vBC")), "8.50");
    // 8.50 x 0.65% = 0.05525, rounded to 0.06; COFINS is 8.50 x 3% = 0.255, rounded to 0.26.
    EXPECT_EQ(s(CampoDe(p, "SecProdutos", 1, "PIS_Valor")), "0.06");
    EXPECT_EQ(s(CampoDe(p, "SecProdutos", 1, "COFINS_Valor")), "0.26");
    EXPECT_EQ(s(CampoDe(p, "SecProdutos", 0, "Prod_Descto")), "<ausente>");
    EXPECT_EQ(s(CampoDe(p, "SecProdutos", 0, "Prod_EAN")), "<ausente>");
    EXPECT_EQ(s(CampoDe(p, "SecProdutos", 0, "codigo_anp")), "");
    ASSERT_EQ(Contar(p, "SecFormasPagtos"), 2);
    // The amount sent is what the customer handed over: 15.00 kept plus 5.00 of change.
    EXPECT_EQ(s(CampoDe(p, "SecFormasPagtos", 0, "valor")), "20.00");
    EXPECT_EQ(s(CampoDe(p, "SecFormasPagtos", 1, "formaPagto")), "4");
    EXPECT_EQ(s(CampoDe(p, "SecFormasPagtos", 1, "admCartao")), "999");

    const QString chaveDispositivo = QString::fromStdString(dispositivo.ChaveUltimaVenda());
    ASSERT_EQ(chaveDispositivo.size(), 44);
    // concat_ws skips nulls, so the columns that may be null are given '-' to keep the fields from
    // shifting. The two dashes at the end say that no session is left pending and that the sale
    // has no cancellation key.
    EXPECT_EQ(s(valor(QStringLiteral("select concat_ws('|', ven_033, ven_036, ven_038, to_char(ven_037, 'DD/MM/YYYY HH24:MI:SS'),"
                                     " numero_cupom, pdv_codigo, crt_codigo, tipofiscal, coalesce(cfe_sessao_pendente::text, '-'),"
                                     " coalesce(ven_034, '-')) from venda where ven_001 = 10"))),
              s(QStringLiteral("%1|900004019|%2|17/03/2026 14:30:00|1|1|0|SAT|-|-").arg(sessaoDe("EnviarDadosVenda")).arg(chaveDispositivo)));
    EXPECT_EQ(s(valor(QStringLiteral("select ven_satstatus from encerravenda where ven_001 = 10"))), "23");
    // The values the device authorised: the rates went to it as fractions and come back as the
    // sale's percentages, so the device's PIS and COFINS agree with the route's own 0.06 and 0.26.
    EXPECT_EQ(s(valor(QStringLiteral(
                  "select string_agg(concat_ws('|', ite_001, coalesce(orm_codigo::text, '-'), coalesce(cst_consumidor::text, '-'),"
                  " coalesce(cso_codigo::text, '-'), coalesce(icms_perc::text, '-'), coalesce(icms_valor::text, '-'),"
                  " coalesce(pis_codigo_saida::text, '-'), coalesce(pis_perc::text, '-'), coalesce(pis_valor::text, '-'),"
                  " coalesce(cof_codigo_saida::text, '-'), coalesce(cofins_perc::text, '-'), coalesce(cofins_valor::text, '-'),"
                  " coalesce(mod_codigo::text, '-'), coalesce(cfop_consumidor, '-'), coalesce(redbasecalcicms::text, '-'),"
                  " coalesce(redbasecalcst::text, '-')), ' / ' order by ite_001) from vendaitem where ven_001 = 10"))),
              "1|0|-|102|0.00|0.00|49|0.00|0.00|49|0.00|0.00|0|5102|0.00|0.00 / 2|-|-|-|-|-|-|-|-|-|-|-|-|-|-|- / "
              "3|0|-|500|0.00|0.00|1|0.65|0.06|1|3.00|0.26|0|5405|0.00|0.00");
    // The closing of sale 10 has number 510: the test data numbers closings 500 above their sale.
    // The codes 1 and 4 are those sent in formaPagto, now kept on the payment lines.
    EXPECT_EQ(s(valor(QStringLiteral("select string_agg(ite_001 || ':' || sfi_codigo, ',' order by ite_001) from encerravendaitem"
                                     " where enc_001 = 510"))),
              "1:1,2:4");
    // The authorised document is filed in the device's month for its cancellation.
    EXPECT_TRUE(QFile::exists(ConfigSAT().PastaVendaSAT + QStringLiteral("2026/03/CFe") + chaveDispositivo + QStringLiteral(".xml")));
    // The receipt's copy was never left in the program folder.
    EXPECT_FALSE(QFile::exists(plat::CaminhoPrograma(chaveDispositivo + QStringLiteral(".xml"))));
}

// The till prints on the POS printer: the receipt reaches the main window's printer as tag text
// with the sale's key and items, only once the sale holds its key; a printer switched off leaves
// the CF-e issued and written back, and says so.
// The sale, its lines, payments and instalments are read in one batch: a sale without its closing
// still stops the issue before the device is asked anything.
TEST_F(GerarCFeTeste, VendaSemFechamentoNaoChegaAoDispositivo)
{
    // The sale is created whole and then loses its closing, so nothing but the missing closing can
    // explain the refusal.
    criarVenda(10, {{1, "2", "5.00"}}, {{1, "10.00"}});
    banco->executar(QStringLiteral("delete from encerravendaitem; delete from encerravenda"));
    EXPECT_EQ(s(emitir(10)), s(QStringLiteral("ERRO Venda 10 não encontrada ou sem fechamento para emissão do CF-e.")));
    // The refusal comes ahead of any sending, so there is no session that would have to be looked
    // up later.
    EXPECT_EQ(chamadas("EnviarDadosVenda"), 0);
    EXPECT_EQ(s(coluna(10, "ven_034")), "-");
}

TEST_F(GerarCFeTeste, AutorizarImprimeNaImpressoraPOS)
{
    inteiro("CXMODOIMPCAIXA", 1);
    int venda = 20;
    // The lambda reads venda by reference, so stepping the number on is enough to have the fake
    // follow the next sale.
    ImpressoraPOSFalsa pos(pasta.filePath(QStringLiteral("caixa.prn")), [&] { return chave(venda); });
    DefinirImpressoraPOSPrograma(&pos);
    // The receipt prints the 44 digits as eleven groups of four with spaces between, so the bare
    // key would not be found in its text.
    auto grupos = [](const QString& chave) {
        QStringList g;
        for (int i = 0; i < chave.size(); i += 4)
            g << chave.mid(i, 4);
        return g.join(QLatin1Char(' '));
    };

    criarVenda(venda, {{1, "2", "5.00"}, {2, "1", "8.50"}}, {{1, "18.50"}});
    ASSERT_EQ(s(emitir(venda)), "true 6000 Emitido com sucesso + conteúdo notas.");
    const QString autorizada = chave(venda);
    ASSERT_EQ(autorizada.size(), 44);
    EXPECT_EQ(autorizada, QString::fromStdString(dispositivo.ChaveUltimaVenda()));
    // The report queue stays unused: in this mode the receipt goes to the POS printer alone.
    EXPECT_EQ(fila.impressos, 0);
    EXPECT_FALSE(pos.enviado.isEmpty());
    // Without this check the loop below would pass on an empty list, that is, with nothing printed
    // at all.
    ASSERT_FALSE(pos.chaveAoImprimir.isEmpty());
    for (const QString& c : pos.chaveAoImprimir)
        EXPECT_EQ(c, autorizada);
    EXPECT_TRUE(pos.texto.contains(grupos(autorizada))) << s(pos.texto);
    EXPECT_TRUE(pos.texto.contains(QStringLiteral("REFRIGERANTE"))) << s(pos.texto);
    EXPECT_TRUE(pos.texto.contains(QStringLiteral("CERVEJA"))) << s(pos.texto);
    EXPECT_TRUE(pos.texto.contains(QStringLiteral("18,50"))) << s(pos.texto);
    EXPECT_EQ(pos.impressora.Buffer().Count(), 0);
    // The number of set-ups is left open, but there must be at least one and each must ask for the
    // till's paper.
    EXPECT_TRUE(pos.papeis.size() >= 1 && pos.papeis.count(QStringLiteral("CAIXA")) == pos.papeis.size()) << s(pos.papeis.join(','));

    // Switched off: the CF-e stands and the sale has it.
    ++venda;
    pos.desligada = true;
    // Drops the first sale's entries before the next one is issued.
    pos.chaveAoImprimir.clear();
    criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
    // The failed print ends in a message to the user, so the expected answer is announced before
    // the call that shows it.
    respondedor.esperar(1);
    // The result stays true with code 6000: a receipt that did not print is no reason to treat the
    // CF-e as refused. Only the text changes, and the same text is shown to the user.
    EXPECT_EQ(s(emitir(venda)), s(QStringLiteral("true 6000 CF-e emitido; falha na impressão: Impressora Desligada")));
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_EQ(s(respondedor.mensagens().first().texto), s(QStringLiteral("CF-e emitido; falha na impressão: Impressora Desligada")));
    EXPECT_EQ(chave(venda), QString::fromStdString(dispositivo.ChaveUltimaVenda()));
    // A key different from the first sale's proves the device really issued a second CF-e, and
    // that the check above did not match the old one.
    EXPECT_NE(chave(venda), autorizada);
    EXPECT_EQ(s(coluna(venda, "tipofiscal")), "SAT");
    EXPECT_EQ(s(pendente(venda)), "-");
    EXPECT_EQ(s(valor(QStringLiteral("select ven_satstatus from encerravenda where ven_001 = %1").arg(venda))), "23");
    // Nobody prints that receipt again: the printer, shared with the rest of the program, does
    // not carry it in front of the next sale's.
    EXPECT_EQ(pos.impressora.Buffer().Count(), 0);
    // Taken before venda moves on, to look for this key in the next sale's bytes.
    const QString semImpressao = chave(venda);
    ++venda;
    pos.desligada = false;
    pos.enviado.clear();
    criarVenda(venda, {{2, "1", "8.50"}}, {{1, "8.50"}});
    ASSERT_TRUE(emitir(venda).startsWith(QLatin1String("true 6000 ")));
    // The raw bytes are searched rather than texto, as they show everything that reached the
    // paper: the new key once, the unprinted one not at all.
    EXPECT_EQ(pos.enviado.count(grupos(chave(venda)).toLatin1()), 1);
    EXPECT_EQ(pos.enviado.count(grupos(semImpressao).toLatin1()), 0);
    DefinirImpressoraPOSPrograma(nullptr);
}

// The cancellation on the POS printer: its receipt names both keys and prints once the sale holds
// the cancellation's; a printer switched off leaves it cancelled and written, and says so.
TEST_F(GerarCFeTeste, CancelarImprimeNaImpressoraPOS)
{
    inteiro("CXMODOIMPCAIXA", 1);
    int venda = 30;
    // Here the printer is asked for ven_034, the cancellation's key, since ven_038 already holds
    // the sale's own and would prove nothing about the order.
    ImpressoraPOSFalsa pos(pasta.filePath(QStringLiteral("caixa.prn")), [&] { return coluna(venda, "ven_034"); });
    DefinirImpressoraPOSPrograma(&pos);
    auto grupos = [](const QString& chave) {
        QStringList g;
        for (int i = 0; i < chave.size(); i += 4)
            g << chave.mid(i, 4);
        return g.join(QLatin1Char(' '));
    };
    // Each cancellation starts from a new GerarCFe, so what it needs must come from the stored
    // sale and not from the object that issued it. The text has the same shape as the one emitir
    // gives.
    auto cancelar = [&] {
        GerarCFe g;
        const bool ok = g.Cancelar(venda, 1);
        return QStringLiteral("%1 %2 %3").arg(ok ? QStringLiteral("true") : QStringLiteral("false")).arg(g.codigoRet).arg(g.mensagem);
    };

    criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_TRUE(emitir(venda).startsWith(QLatin1String("true 6000")));
    const QString autorizada = chave(venda);
    // The authorisation printed on this same printer while ven_034 was still empty. Its entries
    // would fail the loop below, and its text would satisfy the search for the sale's key.
    pos.chaveAoImprimir.clear();
    pos.texto.clear();
    EXPECT_EQ(s(cancelar()), "true 7000 Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado.");
    const QString cancelamento = coluna(venda, "ven_034");
    ASSERT_EQ(cancelamento.size(), 44);
    // The device's last document is now the cancellation, which has a key of its own.
    EXPECT_EQ(cancelamento, QString::fromStdString(dispositivo.Estado().ultimoCFe));
    ASSERT_FALSE(pos.chaveAoImprimir.isEmpty());
    for (const QString& c : pos.chaveAoImprimir)
        EXPECT_EQ(c, cancelamento);
    EXPECT_TRUE(pos.texto.contains(grupos(cancelamento))) << s(pos.texto);
    // The cancelled sale's key has to be on the paper too, or the receipt would not say what it
    // cancels.
    EXPECT_TRUE(pos.texto.contains(grupos(autorizada))) << s(pos.texto);
    EXPECT_EQ(fila.impressos, 0);

    ++venda;
    criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_TRUE(emitir(venda).startsWith(QLatin1String("true 6000")));
    // Switched off only after the sale was issued, so that the cancellation's receipt is the one
    // that fails.
    pos.desligada = true;
    // A line some other printout left waiting is not the receipt's to take away.
    pos.impressora.Buffer().Add(QByteArray("linha de outro cupom"));
    respondedor.esperar(1);
    // Unlike the authorisation, the result keeps the device's own text here; the failed print is
    // told only in the message to the user.
    EXPECT_EQ(s(cancelar()), "true 7000 Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado.");
    // Exactly one line left, the foreign one: the failed receipt took back its own lines and did
    // not simply clear the buffer.
    ASSERT_EQ(pos.impressora.Buffer().Count(), 1);
    EXPECT_EQ(pos.impressora.Buffer()[0], QByteArray("linha de outro cupom"));
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_EQ(s(respondedor.mensagens().first().texto), s(QStringLiteral("CF-e cancelado; falha na impressão: Impressora Desligada")));
    EXPECT_EQ(coluna(venda, "ven_034"), QString::fromStdString(dispositivo.Estado().ultimoCFe));
    // Asked of the device as well, so the cancellation is known to stand on both sides.
    EXPECT_TRUE(dispositivo.Estado().ultimaVendaCancelada);
    DefinirImpressoraPOSPrograma(nullptr);
}

TEST_F(GerarCFeTeste, CasosDoPedido)
{
    // One row per rule. preparar changes the tables and creates the sale; conferir reads the
    // request and, where the tables were changed, puts them back. The rows share one database and
    // run in order, so a row that does not undo its change spoils those after it.
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        const char* resultado;  // the start of the result's texts
        std::function<void(const TObjetoJSON&)> conferir;
    };
    dispositivo.Alterar([](satfalso::TEstadoSATFalso& e) { e.emitCRegTrib = "1"; });
    // The rows capture this by reference, so each one creates the sale whose number the loop has
    // just set.
    int venda = 100;
    auto item = [](const TObjetoJSON& p, int n, const char* chave) { return s(CampoDe(p, "SecProdutos", n, QString::fromLatin1(chave))); };
    const std::vector<Caso> casos = {
        {"estimativas da Lei 12.741 e o seu texto",
         [&] {
             // Per item of 10.00: federal 1.347, rounded to 1.35, plus state 1.80, makes 3.15. The
             // rounding is done item by item and the rounded values added: 2 x 1.35 = 2.70 and 2 x
             // 3.15 = 6.30, where rounding only the sum would give 2.69 and 6.29.
             executar(QStringLiteral("insert into ibpt (ncm, aliqfednacional, aliqestadual, aliqmunicipal) values ('22021000', 13.47, 18, 0)"));
             criarVenda(venda, {{1, "1", "10.00"}, {1, "1", "10.00"}}, {{1, "20.00"}});
         },
         "true 6000",
         [&](const TObjetoJSON& p) {
             EXPECT_EQ(item(p, 0, "Prod_Trib12741"), "3.15");
             EXPECT_EQ(item(p, 1, "Prod_Trib12741"), "3.15");
             EXPECT_EQ(s(Campo(p, "vLei12741")), "6.30");
             EXPECT_EQ(s(Campo(p, "InfAdicCFe")),
                       s(QStringLiteral("Tributos Incidentes Lei Federal 12.741/12 - Total R$ 6,30 ;Federal R$ 2,70 ;Estadual R$ 3,60 "
                                        ";Municipal R$ 0,00")));
             executar(QStringLiteral("delete from ibpt"));
         }},
        {"parcelas antes dos tributos",
         [&] {
             criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
             // Inserted with the later instalment first, so the text can only come out right if
             // the route sorts them.
             executar(QStringLiteral("insert into creceber (id_empresa, id_venda, documento, data_vencimento, valor) values"
                                     " (1, %1, '123-2', '2026-05-17', 5.00), (1, %1, '123-1', '2026-04-17', 5.5)").arg(venda));
         },
         "true 6000",
         [&](const TObjetoJSON& p) {
             // The instalments come first and a blank segment parts them from the tax text.
             EXPECT_EQ(s(Campo(p, "InfAdicCFe")),
                       s(QStringLiteral("Documento    Vencimento    Valor;123-1...........17/04/2026......R$ 5,50;"
                                        "123-2...........17/05/2026......R$ 5,00; ;Tributos Incidentes Lei Federal 12.741/12 - "
                                        "Total R$ 0,00 ;Federal R$ 0,00 ;Estadual R$ 0,00 ;Municipal R$ 0,00")));
         }},
        {"base reduzida do CST 20",
         [&] {
             executar(QStringLiteral("update empresas set crt_codigo = 3"));
             criarVenda(venda, {{3, "1", "100.00"}}, {{1, "100.00"}});
         },
         "true 6000",
         [&](const TObjetoJSON& p) {
             EXPECT_EQ(item(p, 0, "ICMS_CSTCSOSN"), "20");
             EXPECT_EQ(item(p, 0, "ICMS_Perc"), "18.00");
             // 18% of the full 100.00 would be 18.00; 12.00 means the rate was applied to a base
             // reduced to about 66.67.
             EXPECT_EQ(item(p, 0, "ICMS_Valor"), "12.00");
             EXPECT_EQ(s(Campo(p, "Emit_RegTrib")), "3");
             executar(QStringLiteral("update empresas set crt_codigo = 1"));
         }},
        {"um centavo no mínimo",
         [&] {
             // 10.00 x 0.04% = 0.004 would round to nothing; a rate above zero must still give at
             // least 0.01.
             executar(QStringLiteral("update empresas set crt_codigo = 3; update materiais set cst_consumidor = 0, icms = 0.04 where mat_001 = 1"));
             criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
         },
         "true 6000",
         [&](const TObjetoJSON& p) {
             EXPECT_EQ(item(p, 0, "ICMS_CSTCSOSN"), "00");
             EXPECT_EQ(item(p, 0, "ICMS_Valor"), "0.01");
             executar(QStringLiteral("update empresas set crt_codigo = 1; update materiais set icms = 0 where mat_001 = 1"));
         }},
        {"desconto e acréscimo: só a diferença",
         [&] { criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}}, "5.00", "2.00"); },
         "true 6000",
         [&](const TObjetoJSON& p) {
             // 5.00 of discount less 2.00 of addition.
             EXPECT_EQ(s(Campo(p, "DescSubtotal")), "3.00");
             EXPECT_EQ(s(Campo(p, "AcrescSubtotal")), "<ausente>");
         }},
        {"só acréscimo",
         [&] { criarVenda(venda, {{1, "1", "10.00"}}, {{1, "12.00"}}, "0", "2.00"); },
         "true 6000",
         [&](const TObjetoJSON& p) {
             EXPECT_EQ(s(Campo(p, "DescSubtotal")), "<ausente>");
             EXPECT_EQ(s(Campo(p, "AcrescSubtotal")), "2.00");
         }},
        {"itens fora e o k-ésimo item gravado",
         [&] {
             // Statuses 3 and 0 keep an item out, as 2 does in the first sale. What remains is
             // 8.50 + 3 x 2.00 = 14.50, the amount paid.
             criarVenda(venda, {{1, "1", "4.00", 3}, {2, "1", "8.50"}, {1, "1", "6.00", 0}, {1, "3", "2.00"}}, {{1, "14.50"}});
         },
         "true 6000",
         [&](const TObjetoJSON& p) {
             EXPECT_EQ(Contar(p, "SecProdutos"), 2);
             EXPECT_EQ(item(p, 0, "Prod_Codigo"), "2");
             // Entry 1 of the request is the sale's item 4, so position in the request and item
             // number part ways here.
             EXPECT_EQ(item(p, 1, "Prod_Quantidade"), "3.000");
             // The values returned for entries 0 and 1 must land on items 2 and 4. Matching by
             // item number would have filled item 1 instead.
             EXPECT_EQ(s(valor(QStringLiteral("select string_agg(ite_001 || ':' || coalesce(cso_codigo::text, '-') || ':' ||"
                                              " coalesce(cfop_consumidor, '-'), ',' order by ite_001) from vendaitem where ven_001 = %1")
                                   .arg(venda))),
                       "1:-:-,2:500:5405,3:-:-,4:102:5102");
         }},
        {"troco somado ao pagamento",
         [&] { criarVenda(venda, {{1, "1", "42.00"}}, {{1, "42.00", "8.00"}, {2, "1.00"}}); },
         "true 6000",
         [&](const TObjetoJSON& p) {
             // 42.00 kept plus 8.00 of change; the payment without change goes out as it is.
             EXPECT_EQ(s(CampoDe(p, "SecFormasPagtos", 0, "valor")), "50.00");
             EXPECT_EQ(s(CampoDe(p, "SecFormasPagtos", 1, "valor")), "1.00");
             EXPECT_EQ(s(CampoDe(p, "SecFormasPagtos", 1, "formaPagto")), "3");
         }},
        {"empresa sem regime",
         [&] {
             // A missing regime is read as 0, the number shown in the message.
             executar(QStringLiteral("update empresas set crt_codigo = null"));
             criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
         },
         "false 0 Regime Tributário não cadastrado [0].",
         [&](const TObjetoJSON& p) {
             // The request can be read although nothing was sent: the item had already been put in
             // when the regime was refused.
             EXPECT_EQ(item(p, 0, "ICMS_CSTCSOSN"), "102");
             executar(QStringLiteral("update empresas set crt_codigo = 1"));
         }},
        {"produto sem CST do PIS",
         [&] {
             executar(QStringLiteral("update materiais set pis_codigo_saida = null where mat_001 = 1"));
             criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
         },
         "false 0 PIS CST do Produto não cadastrado [00].",
         [&](const TObjetoJSON&) { executar(QStringLiteral("update materiais set pis_codigo_saida = 49 where mat_001 = 1")); }},
        {"regime normal sem CST do ICMS manda 00",
         [&] {
             // A missing CST is no refusal in the normal regime: it goes out as "00". The next row
             // shows the opposite for the Simples, where a missing CSOSN stops the issue.
             executar(QStringLiteral("update empresas set crt_codigo = 3; update materiais set cst_consumidor = null where mat_001 = 1"));
             criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
         },
         "true 6000",
         [&](const TObjetoJSON& p) {
             EXPECT_EQ(item(p, 0, "ICMS_CSTCSOSN"), "00");
             executar(QStringLiteral("update empresas set crt_codigo = 1; update materiais set cst_consumidor = 0 where mat_001 = 1"));
         }},
        {"Simples sem CSOSN",
         [&] {
             executar(QStringLiteral("update materiais set cso_codigo = null where mat_001 = 1"));
             criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
         },
         "false 0 Campo Obrigatório com valor em branco [ICMS_CSTCSOSN].",
         [&](const TObjetoJSON&) { executar(QStringLiteral("update materiais set cso_codigo = 102 where mat_001 = 1")); }},
        {"forma de pagamento sem código fiscal",
         [&] {
             // The form of payment exists, but its fiscal code 11 is not one the route accepts,
             // and the message names that code.
             executar(QStringLiteral("update formapgto set sfi_codigo = 11 where for_001 = 2"));
             criarVenda(venda, {{1, "1", "10.00"}}, {{2, "10.00"}});
         },
         "false 0 Forma de Pagamento não cadastrado [11].",
         [&](const TObjetoJSON&) { executar(QStringLiteral("update formapgto set sfi_codigo = 3 where for_001 = 2")); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Stepped before preparar runs, so that each row gets a sale of its own.
        ++venda;
        c.preparar();
        // The device's log grows over all the rows, so each one is measured against the count it
        // started with.
        const int vendasAntes = chamadas("EnviarDadosVenda");
        GerarCFe g;
        const QString r = emitir(venda, &g);
        // Only the start is compared: refusals are written out in the table, while an issued sale
        // needs no more than its code.
        EXPECT_TRUE(r.startsWith(QString::fromUtf8(c.resultado))) << s(r);
        const bool emitido = r.startsWith(QLatin1String("true"));
        // A refusal of the route sends nothing and leaves no session on the sale.
        EXPECT_EQ(chamadas("EnviarDadosVenda"), vendasAntes + (emitido ? 1 : 0));
        EXPECT_EQ(s(pendente(venda)), "-");
        EXPECT_EQ(s(coluna(venda, "tipofiscal")), emitido ? "SAT" : "-");
        // Runs last, and the checks above are EXPECTs, so the tables are put back even when one of
        // them fails.
        c.conferir(g.pedido);
    }
}

// On an MF-e the sale goes through the Integrador's folders to the device behind it; the sale is
// written back as "MFE" and filed in the MF-e folders.
// Sales whose lines carry add-ons (their value in the line's total) and discounts, on the device's
// own arithmetic: each item comes to its line's total (unit | gross | other | discount | item value),
// the CF-e's total is the sale's and its change the change the closing gave.
TEST_F(GerarCFeTeste, AdicionaisNoTotalENoTrocoDoCFe)
{
    struct Caso {
        const char* nome;
        // In these rows the fourth value is the item's status, the fifth its add-ons and the sixth
        // its discount; add-ons and discount are for the whole line, not per unit.
        QList<ItemCFe> itens;
        const char* desconto;
        const char* acrescimo;
        QList<PagamentoCFe> pagamentos;
        const char* vCFe;
        const char* vTroco;
        const char* itensCFe;
    };
    // The unit is the line's total divided by the quantity and rounded; what rounding loses goes
    // to other or discount. 3 x 3.33 + 1.00 = 10.99 gives 3.66, gross 10.98 and other 0.01. 3 x
    // 3.34 - 0.01 = 10.01 gives 3.34, gross 10.02 and discount 0.01. In the fraction, 21.35 / 1.5
    // gives 14.23 and a gross of 21.34, so again 0.01 of other.
    const Caso casos[] = {
        {"três adicionais de 7,50 e troco de 1,00",
         {{1, "1", "120.00", 4, "7.50"}, {2, "2", "40.46", 4, "7.50"}, {1, "1", "65.00", 4, "7.50"}},
         "0", "0", {{1, "288.42", "1.00"}}, "288.42", "1.00",
         "127.50|127.50|0.00|0.00|127.50 / 44.21|88.42|0.00|0.00|88.42 / 72.50|72.50|0.00|0.00|72.50"},
        {"adicionais num item só", {{1, "2", "5.00", 4, "3.00"}, {2, "1", "8.50"}}, "0", "0", {{1, "20.00"}, {3, "1.50"}},
         "21.50", "0.00", "6.50|13.00|0.00|0.00|13.00 / 8.50|8.50|0.00|0.00|8.50"},
        {"quantidade 3", {{3, "3", "10.00", 4, "7.50"}, {1, "3", "3.33", 4, "1.00"}}, "0", "0", {{1, "48.49", "1.51"}}, "48.49",
         "1.51", "12.50|37.50|0.00|0.00|37.50 / 3.66|10.98|0.01|0.00|10.99"},
        {"fração", {{1, "1.5", "12.90", 4, "2.00"}, {2, "0.350", "39.90"}}, "0", "0", {{1, "35.32", "4.68"}}, "35.32", "4.68",
         "14.23|21.34|0.01|0.00|21.35 / 39.91|13.97|0.00|0.00|13.97"},
        {"descontos na linha e no fechamento", {{1, "2", "10.00", 4, "3.00", "2.30"}, {2, "3", "3.34", 4, "0", "0.01"}}, "1.00",
         "0", {{1, "29.71", "0.29"}}, "29.71", "0.29", "10.35|20.70|0.00|0.00|20.70 / 3.34|10.02|0.00|0.01|10.01"},
        {"acréscimo no fechamento", {{1, "1", "20.00", 4, "2.00"}}, "0", "2.20", {{2, "10.00"}, {1, "14.20", "0.80"}}, "24.20",
         "0.80", "22.00|22.00|0.00|0.00|22.00"},
    };
    const auto dinheiro = [](const plat::Decimal& d) { return d.comEscala(2).paraTexto(); };
    int venda = 200;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++venda;
        criarVenda(venda, c.itens, c.pagamentos, c.desconto, c.acrescimo);
        ASSERT_EQ(s(emitir(venda)), "true 6000 Emitido com sucesso + conteúdo notas.");
        vovCFe::TCFe cfe;
        // What is read is the document the device produced, not the request, so the amounts are
        // the ones it worked out itself.
        cfe.SetXMLString(QByteArray::fromStdString(dispositivo.XmlUltimaVenda()));
        QStringList itens;
        for (int i = 0; i < cfe.Det.Count(); ++i) {
            const vovCFe::TProd& p = cfe.Det[i].Prod;
            itens << QStringList{QString::number(p.vUnCom, 'f', 2), dinheiro(p.vProd), dinheiro(p.vOutro), dinheiro(p.vDesc),
                                 dinheiro(p.vItem)}
                         .join(QLatin1Char('|'));
        }
        EXPECT_EQ(s(itens.join(QStringLiteral(" / "))), c.itensCFe);
        // The closing's discount or addition enters here and not in the items: 20.70 + 10.01 -
        // 1.00 = 29.71.
        EXPECT_EQ(s(dinheiro(cfe.Total.vCFe)), c.vCFe);
        EXPECT_EQ(s(valor(QStringLiteral("select ven_009 from venda where ven_001 = %1").arg(venda))), c.vCFe);
        EXPECT_EQ(s(dinheiro(cfe.Pagto.vTroco)), c.vTroco);
        // Summed over all the payment lines of the closing; the cast gives "0.00" when there was
        // no change, to match the text from the CF-e.
        EXPECT_EQ(s(valor(QStringLiteral("select coalesce(sum(troco_dinheiro), 0)::numeric(15,2) from encerravendaitem "
                                         "where enc_001 = %1").arg(venda + 500))),
                  c.vTroco);
        // The closing's check takes that CF-e as the sale's: its session looked up again, it matches.
        executar(QStringLiteral("update venda set tipofiscal = null, ven_038 = null, cfe_sessao_pendente = ven_033, "
                                "cfe_serie_pendente = ven_036 where ven_001 = %1").arg(venda));
        const QString retomada = emitir(venda);
        EXPECT_TRUE(retomada.startsWith(QLatin1String("true 6000"))) << s(retomada);
        EXPECT_EQ(s(chave(venda)), dispositivo.ChaveUltimaVenda());
    }
    // emitir ran twice for each sale but the device received each only once: the second call
    // recovered the CF-e by its session.
    EXPECT_EQ(chamadas("EnviarDadosVenda"), int(std::size(casos)));
}

TEST_F(GerarCFeTeste, AutorizarNoMFe)
{
    // Selects the MF-e instead of the SAT; the folders follow, and both must be stored before the
    // configuration is loaded again.
    inteiro("RGTIPOSISSAT", 1);
    texto("EDMFEINPUT", pasta.filePath(QStringLiteral("Integrador/Input")));
    texto("EDMFEOUTPUT", pasta.filePath(QStringLiteral("Integrador/Output")));
    QDir().mkpath(pasta.filePath(QStringLiteral("Integrador/Input")));
    QDir().mkpath(pasta.filePath(QStringLiteral("Integrador/Output")));
    // The fixture has already loaded the configuration, so it is closed and opened again to take
    // up the new type and folders. ConfigSAT() is read only after that.
    FinalizarConfiguracaoSAT();
    IniciarConfiguracaoSAT();
    TIntegradorFalsoTeste integrador(ConfigSAT().MFePastaInput, ConfigSAT().MFePastaOutput);
    // Built on the same fake library as the fixture's device, which is why the sale's key and the
    // call count can still be checked on dispositivo.
    TDispositivoMFeFalso mfe(QString::fromStdString(satfalso::CaminhoBiblioteca()));
    integrador.Dispositivo = [&](const TPedidoIntegradorTeste& p) { return mfe.Responder(p); };
    // Starts from the fixture's time, so the document still falls in March 2026, and is handed the
    // fake Integrador it works with.
    RelogioIntegradorTeste relogioMFe(relogio.agora(), integrador);
    plat::DefinirRelogio(&relogioMFe);
    criarVenda(70, {{1, "1", "10.00"}}, {{1, "10.00"}});
    const QString r = emitir(70);
    // The fixture's clock is put back right after the call, before any check, because relogioMFe
    // is a local and must not stay registered once the test ends.
    plat::DefinirRelogio(&relogio);
    EXPECT_TRUE(r.startsWith(QLatin1String("true 6000"))) << s(r);
    EXPECT_EQ(s(coluna(70, "tipofiscal")), "MFE");
    EXPECT_EQ(chave(70), QString::fromStdString(dispositivo.ChaveUltimaVenda()));
    EXPECT_EQ(chamadas("EnviarDadosVenda"), 1);
    // Same year, month and file name as on the SAT, under the folder the reloaded configuration
    // gives.
    EXPECT_TRUE(QFile::exists(ConfigSAT().PastaVendaSAT + QStringLiteral("2026/03/CFe") + chave(70) + QStringLiteral(".xml")))
        << s(ConfigSAT().PastaVendaSAT);
}
