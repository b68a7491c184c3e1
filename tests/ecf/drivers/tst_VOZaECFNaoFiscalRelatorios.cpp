// The non-fiscal emulator's other documents and its daily readings on a file port: the management
// report and the linked receipt byte for byte at 48 columns (golden files) with their refusals; a
// withdrawal and a supply through the base class on a new state; the drawer and cutter commands
// with the keys absent and empty; the X and Z report body line by line; the day cycle of the X and
// Z on the test clock; and the failures that must leave no trace in the counters, the entry list or
// the report's state.
#include "FixtureNaoFiscal.h"

#include <Dourado.h>

using namespace naofiscalteste;

namespace {

// The text at the left margin and the other at the right, in 48 columns.
std::string NasMargens(const char* esquerda, const char* direita)
{
    // The two texts may take at most 48 bytes together. The subtraction is unsigned, so a longer
    // pair would wrap to a huge count and make std::string throw. "Reducoes Z:" (11) with "0003"
    // (4) gets 33 spaces between them.
    const std::string e(esquerda), d(direita);
    return e + std::string(48 - e.size() - d.size(), ' ') + d;
}

// Dashes, the text, dashes: the headings of the readings.
std::string TituloLeitura(int antes, const char* texto, int depois)
{
    // The caller picks both counts so that the line comes to 48, and they must not be negative
    // because size_t would turn them into huge lengths. An odd remainder goes to the right: "
    // Totalizadores " has 15 characters, which leaves 33, split as 16 and 17.
    return std::string(size_t(antes), '-') + texto + std::string(size_t(depois), '-');
}

// Helpers shared by the tests below. They work on the driver and on the printer's output, and
// reading that output also empties it, so a test that needs both the raw bytes and the lines must
// take the bytes once and split them itself.
class NaoFiscalRelatorios : public NaoFiscal {
protected:
    // What reached the printer since the last call, one entry per line ended by CR LF.
    std::vector<std::string> linhas()
    {
        std::vector<std::string> r;
        const QByteArray tudo = impresso();
        // Splitting at LF leaves the CR at the end of each complete line. A piece without it, such
        // as the empty tail after the last LF or a bare command, is dropped, so this helper can't
        // show that nothing was printed; the tests use impresso().isEmpty() for that.
        for (const QByteArray& l : tudo.split('\n')) {
            if (l.endsWith('\r'))
                r.push_back(l.chopped(1).toStdString());
        }
        return r;
    }
    // A closed receipt of 20,00 paid 15,00 in cash and 5,00 by card.
    void cupomPago()
    {
        // Needs ativarComTabelas() first, since it pays with forms 01 and 02. The sale is 2 x 10
        // under code "04", whose day total is kept in section Aliquota03: sale codes count from 1
        // and sections from 0. The last impresso() throws the receipt's paper away so that the
        // caller sees only what it prints afterwards.
        ecf->AbreCupom();
        venda("1", "A", "04", "2", "10");
        ecf->SubtotalizaCupom(plat::Decimal(), QByteArray());
        ecf->EfetuaPagamento(QStringLiteral("01"), D("15"), QByteArray(), false, 0);
        ecf->EfetuaPagamento(QStringLiteral("02"), D("5"), QByteArray(), false, 0);
        ecf->FechaCupom(QByteArray(), 0);
        impresso();
    }
    // The state file edited while the driver is off, then a new driver on it, as the program
    // started again.
    template <class F>
    void editarEstado(F&& f)
    {
        // The order matters: the driver is switched off before the file is loaded, and the edits
        // are saved before a new driver activates and reads them. Plain ativar() is enough even
        // after ativarComTabelas(), because the tables come back from the state file.
        ecf->Desativar();
        TVOZaECFArquivoIni ini(arquivoEstado());
        ini.Carregar();
        f(ini);
        ini.Gravar();
        criar();
        ativar();
    }
    // The lines of a reading from its body on (after the expanded title).
    std::vector<std::string> corpoLeitura(const char* tituloExpandido)
    {
        const std::vector<std::string> l = linhas();
        // The title is found by its leading \x0E as well as its text, so the same words in a
        // normal line don't match. The empty check must come first because l[i][0] is read next.
        for (size_t i = 0; i < l.size(); ++i)
            if (!l[i].empty() && l[i][0] == '\x0E' && l[i].find(tituloExpandido) != std::string::npos)
                return std::vector<std::string>(l.begin() + long(i) + 1, l.end());
        // ADD_FAILURE doesn't stop the test. The empty result makes the caller's ASSERT_GE on the
        // size end it before any line is indexed.
        ADD_FAILURE() << "no title " << tituloExpandido;
        return {};
    }
};

TEST_F(NaoFiscalRelatorios, ManagementReportPrintsByteForByteAndClosesOnce)
{
    ativar();
    ecf->AbreRelatorioGerencial(0);
    // Sixty letters don't fit in 48 columns, so this one call also shows how long text is wrapped.
    ecf->LinhaRelatorioGerencial(QByteArray(60, 'A'), 0);
    ecf->FechaRelatorio();
    const QByteArray papel = impresso();
    EXPECT_DOURADO(papel, QStringLiteral("naofiscal/relatorio_48.txt"));

    // Split here by hand, not with linhas(), because the golden comparison has already taken the
    // output. The CR therefore stays on each line and is part of the expected strings.
    const QList<QByteArray> l = papel.split('\n');
    ASSERT_GE(l.size(), 13);
    // after the cliché and the date line: the counters, the dashes, the notice, the title, a blank
    EXPECT_EQ(l[5].toStdString(), std::string(9, ' ') + "GNF:000001" + std::string(9, ' ') + "GRG:000001" +
                                      std::string(10, ' ') + "\r");
    EXPECT_EQ(l[6].toStdString(), std::string(48, '-') + "\r");
    EXPECT_EQ(l[7].toStdString(), std::string(13, ' ') + "NAO E DOCUMENTO FISCAL" + std::string(13, ' ') + "\r");
    // The title is 24 characters including its padding. Expanded print is double width, so it
    // fills the 48 columns.
    EXPECT_EQ(l[8].toStdString(), "\x0E  RELATORIO GERENCIAL   \x14\r");
    EXPECT_EQ(l[9].toStdString(), "\r");
    // sixty letters at 48 columns: two lines of 48 and 12
    EXPECT_EQ(l[10].toStdString(), std::string(48, 'A') + "\r");
    EXPECT_EQ(l[11].toStdString(), std::string(12, 'A') + "\r");

    EXPECT_EQ(ecf->GetEstado(), estLivre);
    // A report takes a document number as well as its own counters, so NumCupom goes to 1 although
    // no receipt was sold.
    for (const char* chave : {"NumGNF", "NumGRG", "NumCER", "NumCupom"})
        EXPECT_EQ(estado("Variaveis", chave), "1") << chave;
    // closing again with no report open prints and saves nothing
    ecf->FechaRelatorio();
    EXPECT_TRUE(impresso().isEmpty());
    EXPECT_EQ(estado("Variaveis", "NumCupom"), "1");
}

TEST_F(NaoFiscalRelatorios, LinkedReceiptPrintsByteForByteAndIsRefusedWhereTheLastReceiptSaysNo)
{
    ativarComTabelas();
    // with no receipt paid yet
    EXPECT_EQ(Erro([&] { ecf->AbreCupomVinculado(QStringLiteral("5"), QStringLiteral("01"), QString(), D("10")); }),
              "Ultimo Documento não é Cupom");
    cupomPago();

    struct Recusa {
        const char* coo;
        const char* forma;
        const char* erro;
    } recusas[] = {
        {" ", "01", "COO inválido"},
        {"5", "09", "Posição de Pagamento: 09 inválida"},
    };
    // Both refusals come after a valid paid receipt, so only the argument can be the cause: a
    // blank COO in the first case, a payment position that isn't in the table in the second.
    for (const Recusa& r : recusas)
        EXPECT_EQ(Erro([&] {
                      ecf->AbreCupomVinculado(QString::fromLatin1(r.coo), QString::fromLatin1(r.forma), QString(), D("10"));
                  }),
                  r.erro)
            << r.coo << r.forma;

    // The receipt paid above was document 1, yet "5" is accepted and printed as 000005: the number
    // on the paper is the one passed in.
    ecf->AbreCupomVinculado(QStringLiteral("5"), QStringLiteral("02"), QString(), D("5"));
    ecf->LinhaCupomVinculado("AUT 1234\nCARTAO VISA");
    // a second linked receipt while one is open, then after it closed
    EXPECT_EQ(Erro([&] { ecf->AbreCupomVinculado(QStringLiteral("5"), QStringLiteral("02"), QString(), D("5")); }),
              "O Estado da Impressora não é \"LIVRE\"");
    ecf->FechaRelatorio();
    const QByteArray papel = impresso();
    EXPECT_DOURADO(papel, QStringLiteral("naofiscal/vinculado_48.txt"));
    const QList<QByteArray> l = papel.split('\n');
    ASSERT_GE(l.size(), 13);
    EXPECT_EQ(l[5].toStdString(), std::string(9, ' ') + "GNF:000001" + std::string(9, ' ') + "CDC:000001" +
                                      std::string(10, ' ') + "\r");
    EXPECT_EQ(l[9].toStdString(), NasMargens("COO do documento de compra:", "000005") + "\r");
    // The purchase total is that of the whole receipt, 20,00, while the next line shows the form
    // and value being linked, 5,00 by card.
    EXPECT_EQ(l[10].toStdString(), NasMargens("VALOR TOTAL DA COMPRA   R$:", "20,00") + "\r");
    EXPECT_EQ(l[11].toStdString(), NasMargens("CARTAO                  R$:", "5,00") + "\r");
    // The linked receipt is now the last document, so the same call that worked before gets the
    // refusal given when no receipt had been paid.
    EXPECT_EQ(Erro([&] { ecf->AbreCupomVinculado(QStringLiteral("5"), QStringLiteral("02"), QString(), D("5")); }),
              "Ultimo Documento não é Cupom");
    // A linked receipt counts in NumCDC and leaves the management report counter alone.
    EXPECT_EQ(estado("Variaveis", "NumCDC"), "1");
    EXPECT_EQ(estado("Variaveis", "NumGRG"), "0");
}

// Form 02 exists in the table, unlike "09" in the test above, but the receipt was paid with 01
// only. The message carries the description at its stored width of 20: CARTAO and 14 spaces.
TEST_F(NaoFiscalRelatorios, LinkedReceiptForAFormTheLastReceiptDidNotUseIsRefused)
{
    ativarComTabelas();
    ecf->AbreCupom();
    venda("1", "A", "04", "1", "10");
    ecf->SubtotalizaCupom(plat::Decimal(), QByteArray());
    ecf->EfetuaPagamento(QStringLiteral("01"), D("10"), QByteArray(), false, 0);
    ecf->FechaCupom(QByteArray(), 0);
    impresso();
    EXPECT_EQ(Erro([&] { ecf->AbreCupomVinculado(QStringLiteral("1"), QStringLiteral("02"), QString(), D("10")); }),
              "Forma de Pagamento: CARTAO" + std::string(14, ' ') + " não foi utilizada no Cupom anterior");
    EXPECT_TRUE(impresso().isEmpty());
    EXPECT_EQ(ecf->GetNumCDC(), QStringLiteral("000000"));
}

TEST_F(NaoFiscalRelatorios, WithdrawalOnANewStateProgramsItsTypeAndPrintsOneEntry)
{
    // Activated without tables on purpose: the withdrawal itself has to create its document type
    // and the DINHEIRO form.
    ativar();
    ecf->Sangria(D("50"), QByteArray(), QStringLiteral("SANGRIA"), QStringLiteral("DINHEIRO"), 0);
    const QByteArray papel = impresso();
    EXPECT_DOURADO(papel, QStringLiteral("naofiscal/sangria_48.txt"));
    // the type's description keeps the padding it was programmed with
    const std::string sangria = "001" + std::string(10, ' ') + "SANGRIA" + std::string(23, ' ') + "50,00";
    EXPECT_TRUE(papel.contains(QByteArray("\r\n") + sangria.c_str() + "\r\n"));

    ecf->Suprimento(D("30"), QByteArray(), QStringLiteral("SUPRIMENTO"), QStringLiteral("DINHEIRO"), 0);
    // This is the second type programmed, yet its line also starts with 001, so that number is the
    // entry's place in its document and not the type's code. The description takes 20 columns and
    // the value ends at column 48: 3 + 10 + 20 + 10 spaces + 5.
    const std::string suprimento = "001" + std::string(10, ' ') + "SUPRIMENTO" + std::string(20, ' ') + "30,00";
    EXPECT_TRUE(impresso().contains(QByteArray("\r\n") + suprimento.c_str() + "\r\n"));

    // Sections count from 0 in the order of programming, so SANGRIA is 00 and SUPRIMENTO is 01.
    // The payment form's day total adds both movements, 50 + 30 = 80; the withdrawal is not
    // subtracted. Estado 2 is the free state and NumCupom 2 stands for the two documents.
    struct Chave {
        const char* secao;
        const char* chave;
        const char* valor;
    } chaves[] = {
        {"Variaveis", "Estado", "2"},
        {"Variaveis", "NumCupom", "2"},
        {"Comprovante_nao_Fiscal00", "Descricao", "SANGRIA             "},
        {"Comprovante_nao_Fiscal00", "TotalDia", "50"},
        {"Comprovante_nao_Fiscal01", "TotalDia", "30"},
        {"Forma_Pagamento00", "TotalDia", "80"},
        // a withdrawal is no sale
        {"Variaveis", "GrandeTotal", "0"},
    };
    for (const Chave& c : chaves)
        EXPECT_EQ(estado(c.secao, c.chave), c.valor) << c.secao << "/" << c.chave;
}

TEST_F(NaoFiscalRelatorios, NonFiscalEntryChecks)
{
    ativar();
    // Run only to program type 01. Without it the refusals below could come from an empty table
    // and not from the argument under test.
    ecf->Sangria(D("1"), QByteArray(), QStringLiteral("SANGRIA"), QStringLiteral("DINHEIRO"), 0);
    impresso();
    EXPECT_EQ(Erro([&] { ecf->RegistraItemNaoFiscal(QStringLiteral("01"), D("1"), QByteArray()); }),
              "Comprovante Não Fiscal não foi aberto");
    ecf->AbreNaoFiscal(QStringLiteral(" 12345678909 "), QStringLiteral("ANA"), QString());
    const std::vector<std::string> l = linhas();
    ASSERT_GE(l.size(), 8u);
    EXPECT_EQ(l[5], std::string(48, '-'));
    EXPECT_EQ(l[6], NasMargens("CPF/CNPJ Consumidor: 12345678909", ""));
    EXPECT_EQ(l[7], NasMargens("Nome: ANA", ""));
    EXPECT_EQ(l[8], std::string(48, '-'));
    // Each case breaks one condition while a document is open: a valid type with a zero value, a
    // code of one digit although type 01 exists, and a two-digit code that was never programmed.
    struct Caso {
        const char* codigo;
        const char* valor;
        const char* erro;
    } casos[] = {
        {"01", "0", "Erro. Parâmetros inválidos."},
        {"1", "5", "Comprovante Não Fiscal 1 Inválido"},
        {"09", "5", "Comprovante Não Fiscal 09 Inválido"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Erro([&] { ecf->RegistraItemNaoFiscal(QString::fromLatin1(c.codigo), D(c.valor), QByteArray()); }),
                  c.erro)
            << c.codigo;
    EXPECT_TRUE(impresso().isEmpty());
}

TEST_F(NaoFiscalRelatorios, EntryWhoseSaveFailsIsNotLeftForTheCancellation)
{
    ativar();
    // Programs type 01 and leaves 1 in its day total. That amount belongs to a closed document, so
    // the cancellation below must not touch it.
    ecf->Sangria(D("1"), QByteArray(), QStringLiteral("SANGRIA"), QStringLiteral("DINHEIRO"), 0);
    ecf->AbreNaoFiscal(QString(), QString(), QString());
    ecf->RegistraItemNaoFiscal(QStringLiteral("01"), D("10"), QByteArray());
    GravadorFalho gravador;
    // One failure is armed, so the next save fails and later ones go through. It is set only after
    // the first entry has been saved normally.
    gravador.falhas = 1;
    EXPECT_NE(Erro([&] { ecf->RegistraItemNaoFiscal(QStringLiteral("01"), D("7"), QByteArray()); }), "");
    // The refused 7 must be missing from the subtotal, the entry list and the day total, which
    // stays at 1 + 10 = 11. Entries count from 0, so the second would have been CNF_Cupom01. Had
    // it stayed in the list, the cancellation would take off 17 and leave -6 in place of 1.
    EXPECT_EQ(ecf->GetSubtotal(), D("10"));
    EXPECT_EQ(estado("CNF_Cupom01", "Valor"), "<ausente>");
    EXPECT_EQ(estado("Comprovante_nao_Fiscal00", "TotalDia"), "11");
    // the cancellation takes off what the day total got, never more
    ecf->CancelaNaoFiscal();
    EXPECT_EQ(estado("Comprovante_nao_Fiscal00", "TotalDia"), "1");
}

TEST_F(NaoFiscalRelatorios, ReportThatDidNotPrintLeavesNoGapInTheCounters)
{
    ativarComTabelas();
    cupomPago();
    GravadorFalho gravador;
    gravador.falhas = 1;
    EXPECT_NE(Erro([&] { ecf->AbreRelatorioGerencial(0); }), "");
    // The failure above was used up by the management report, so it has to be armed again for the
    // linked receipt.
    gravador.falhas = 1;
    EXPECT_NE(Erro([&] { ecf->AbreCupomVinculado(QStringLiteral("1"), QStringLiteral("01"), QString(), D("15")); }), "");
    EXPECT_EQ(ecf->GetEstado(), estLivre);
    // Both openings would raise NumGNF, and each raises a counter of its own. All must still read
    // 0 in the saved state, and the getter below checks the driver's own copy.
    for (const char* chave : {"NumGNF", "NumGRG", "NumCER", "NumCDC"})
        EXPECT_EQ(estado("Variaveis", chave), "0") << chave;
    EXPECT_EQ(ecf->GetNumGNF(), QStringLiteral("000000"));
    // the payments of the receipt are still there for the linked receipt that now prints
    impresso();
    // The same arguments as the failed call. It succeeds only if neither failed opening replaced
    // the receipt as last document or cleared its payments, and GNF and CDC start at 1 because no
    // number was used up.
    ecf->AbreCupomVinculado(QStringLiteral("1"), QStringLiteral("01"), QString(), D("15"));
    EXPECT_EQ(linhas()[5], std::string(9, ' ') + "GNF:000001" + std::string(9, ' ') + "CDC:000001" + std::string(10, ' '));
}

TEST_F(NaoFiscalRelatorios, ReportClosingWhoseSaveFailsRaisesAndStaysOpen)
{
    ativar();
    ecf->AbreRelatorioGerencial(0);
    GravadorFalho gravador;
    gravador.falhas = 1;
    EXPECT_NE(Erro([&] { ecf->FechaRelatorio(); }), "");
    // The driver and the state file must agree that the report is still open, with 5 as the saved
    // value. If only the driver had gone back to free, a restart would find a report open. The
    // second call then closes it normally.
    EXPECT_EQ(ecf->GetEstado(), estRelatorio);
    EXPECT_EQ(estado("Variaveis", "Estado"), "5");
    ecf->FechaRelatorio();
    EXPECT_EQ(ecf->GetEstado(), estLivre);
}

TEST_F(NaoFiscalRelatorios, DrawerAndCutterCommandsFromTheStateFile)
{
    ativar();
    // a state file made by the driver holds the keys empty: no command until they are filled in
    ecf->AbreGaveta();
    ecf->CortaPapel(true);
    EXPECT_TRUE(impresso().isEmpty());

    // An absent key is not the same as an empty one: empty means no command, while absent falls
    // back to the driver's built-in bytes, checked below. The keys are therefore deleted, not
    // blanked.
    editarEstado([](TVOZaECFArquivoIni& ini) {
        for (const char* chave : {"Comando_Abrir_Gaveta", "Comando_Corta_Papel_Completo", "Comando_Corta_Papel_Parcial"})
            ini.DeleteKey(QStringLiteral("Impressora"), QString::fromLatin1(chave));
    });
    struct Caso {
        const char* acao;
        QByteArray bytes;
    } casos[] = {
        {"gaveta", QByteArray("\x1B\x76\x96")},
        {"corte completo", QByteArray("\x1Bw")},
        {"corte parcial", QByteArray("\x1Bm")},
    };
    for (const Caso& c : casos) {
        const QDateTime antes = plat::Agora();
        // The action's text picks the call: 'g' is the drawer, and for the cutter the character at
        // index 6 is 'p' for "corte parcial" (true) and 'c' for "corte completo" (false).
        if (c.acao[0] == 'g')
            ecf->AbreGaveta();
        else
            ecf->CortaPapel(c.acao[6] == 'p');
        EXPECT_EQ(impresso(), c.bytes) << c.acao;
        // A cut must also hold the caller for at least 100 ms as measured by plat::Agora(); the
        // drawer has no such wait.
        if (c.acao[0] == 'c') {
            EXPECT_GE(antes.msecsTo(plat::Agora()), 100) << c.acao;
        }
    }
    // a command set by the host goes out as it stands
    ecf->SetGavetaCmd(QByteArray("\x1Bp\x00\x19\xFA", 5));
    ecf->AbreGaveta();
    EXPECT_EQ(impresso(), QByteArray("\x1Bp\x00\x19\xFA", 5));
}

TEST_F(NaoFiscalRelatorios, ReadingBodyLineByLine)
{
    ativarComTabelas();
    // Different values are written to the counters so that a swapped line shows up. Only
    // Aliquota03 gets a day total, so the 109,00 expected as gross sales and as total must come
    // from the rates. The 7,50 of cancelled receipts has its own line and is not taken off the
    // total.
    editarEstado([](TVOZaECFArquivoIni& ini) {
        const QString v = QStringLiteral("Variaveis");
        ini.WriteInteger(v, QStringLiteral("ReducoesZ"), 3);
        ini.WriteInteger(v, QStringLiteral("LeiturasX"), 2);
        ini.WriteInteger(v, QStringLiteral("CuponsCancelados"), 1);
        ini.WriteDecimal(v, QStringLiteral("CuponsCanceladosTotal"), D("7.5"));
        ini.WriteInteger(v, QStringLiteral("COOInicial"), 10);
        ini.WriteInteger(v, QStringLiteral("COOFinal"), 15);
        ini.WriteInteger(v, QStringLiteral("NumCupom"), 15);
        ini.WriteDecimal(v, QStringLiteral("GrandeTotal"), D("1234.5"));
        ini.WriteDecimal(QStringLiteral("Aliquota03"), QStringLiteral("TotalDia"), D("109"));
    });
    ecf->LeituraX();
    const std::vector<std::string> corpo = corpoLeitura("LEITURA X");
    const std::vector<std::string> esperado = {
        std::string(48, '-'),
        TituloLeitura(18, " Contadores ", 18),
        NasMargens("Reducoes Z:", "0003"),
        // the reading shows the count before itself, and the document before it as the last COO
        NasMargens("Leitura  X:", "000002"),
        NasMargens("Cancelamentos de Cupom:", "000001"),
        NasMargens("COO do Primeiro Cupom:", "000010"),
        NasMargens("COO do Ultimo Cupom:", "000015"),
        TituloLeitura(16, " Totalizadores ", 17),
        NasMargens("Totalizador Geral:", "1.234,50"),
        NasMargens("Venda Bruta Diaria:", "109,00"),
        TituloLeitura(11, "Total Vendido por Aliquota", 11),
        NasMargens("Substituicao Tributaria (FF)", "0,00"),
        NasMargens("Isencao (II)", "0,00"),
        NasMargens("Nao Incidencia (NN)", "0,00"),
        "03" + std::string(16, ' ') + "T18,00%" + std::string(17, ' ') + "109,00",
        NasMargens("Total Cancelado R$", "7,50"),
        NasMargens("T O T A L   R$", "109,00"),
        TituloLeitura(13, " Relatorio Gerencial ", 14),
        NasMargens("Relatorio Geral:", "000000"),
        TituloLeitura(14, "Formas de Pagamento", 15),
        NasMargens("01  DINHEIRO", "0,00"),
        NasMargens("02  CARTAO", "0,00"),
        TituloLeitura(12, "Comprovantes nao Fiscal", 13),
        // the footer
        std::string(48, '-'),
    };
    // The reading may be longer than the list, since more footer lines can follow the dashes. The
    // size is asserted first so that a short reading stops here and is not read past its end.
    ASSERT_GE(corpo.size(), esperado.size());
    for (size_t i = 0; i < esperado.size(); ++i)
        EXPECT_EQ(corpo[i], esperado[i]) << "line " << i + 1;
    // The paper showed 2 readings and COO 15; the saved values include this reading, which is the
    // third and takes document number 16.
    EXPECT_EQ(estado("Variaveis", "LeiturasX"), "3");
    EXPECT_EQ(estado("Variaveis", "COOFinal"), "16");
    // the day runs on
    EXPECT_EQ(estado("Variaveis", "COOInicial"), "10");
    EXPECT_EQ(estado("Aliquota03", "TotalDia"), "109");
}

TEST_F(NaoFiscalRelatorios, ZOnTheDayOfTheSalesBlocksUntilTheXOfTheNextDay)
{
    ativarComTabelas();
    // Builds a day of four documents: this receipt of 20,00 is 1, the one of 10,00 below is 2, the
    // management report is 3 and the Z is 4. The second sale uses another rate so that the Z has
    // more than one day total to clear.
    cupomPago();
    ecf->AbreCupom();
    venda("2", "B", "03", "1", "10");
    ecf->SubtotalizaCupom(plat::Decimal(), QByteArray());
    ecf->EfetuaPagamento(QStringLiteral("01"), D("10"), QByteArray(), false, 0);
    ecf->FechaCupom(QByteArray(), 0);
    ecf->AbreRelatorioGerencial(0);
    ecf->FechaRelatorio();
    impresso();

    ecf->ReducaoZ(QDateTime());
    const std::vector<std::string> corpo = corpoLeitura("REDUCAO Z");
    ASSERT_GE(corpo.size(), 19u);
    // The indexes follow the body checked line by line in ReadingBodyLineByLine; a line added to
    // the reading moves them all. Gross sales are 20 + 10 = 30, and the 10 sold under code "03"
    // falls on the exempt line.
    EXPECT_EQ(corpo[9], NasMargens("Venda Bruta Diaria:", "30,00"));
    EXPECT_EQ(corpo[12], NasMargens("Isencao (II)", "10,00"));
    EXPECT_EQ(corpo[16], NasMargens("T O T A L   R$", "30,00"));
    EXPECT_EQ(corpo[18], NasMargens("Relatorio Geral:", "000001"));

    // The first group is the blocked state, the Z count and what the Z sets back to zero; NumCER
    // is among these although the paper still showed 1. The second group survives the Z.
    // COOInicial becomes 4, the Z's own number, and DiaMovimento stays on the day just closed,
    // which is what keeps the rest of that day blocked.
    struct Chave {
        const char* secao;
        const char* chave;
        const char* valor;
    } chaves[] = {
        {"Variaveis", "Estado", "6"},
        {"Variaveis", "ReducoesZ", "1"},
        {"Variaveis", "VendaBruta", "0"},
        {"Variaveis", "NumCER", "0"},
        {"Aliquota02", "TotalDia", "0"},
        {"Aliquota03", "TotalDia", "0"},
        {"Forma_Pagamento00", "TotalDia", "0"},
        {"Forma_Pagamento01", "TotalDia", "0"},
        // what runs on
        {"Variaveis", "GrandeTotal", "30"},
        {"Variaveis", "NumCupom", "4"},
        {"Variaveis", "COOInicial", "4"},
        {"Variaveis", "NumCCF", "2"},
        {"Variaveis", "CRO", "1"},
        {"Variaveis", "NumGNF", "1"},
        {"Variaveis", "NumGRG", "1"},
        {"Variaveis", "NumCDC", "0"},
        {"Variaveis", "DiaMovimento", "14/12/2026"},
    };
    for (const Chave& c : chaves)
        EXPECT_EQ(estado(c.secao, c.chave), c.valor) << c.secao << "/" << c.chave;
    EXPECT_EQ(ecf->GetEstado(), estBloqueada);
    EXPECT_EQ(Erro([&] { ecf->AbreCupom(); }), "Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00");
    EXPECT_EQ(Erro([&] { ecf->ReducaoZ(QDateTime()); }), "Dia já foi fechado. Redução Z já emitida");
    EXPECT_TRUE(impresso().isEmpty());

    // the next day: an X first, which opens the new movement day
    relogio.definir(QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
    // No command ran since the clock moved, so GetEstado() works the state out from the date and
    // not only from the saved value.
    EXPECT_EQ(ecf->GetEstado(), estRequerX);
    ecf->LeituraX();
    EXPECT_EQ(ecf->GetEstado(), estLivre);
    EXPECT_EQ(estado("Variaveis", "DiaMovimento"), "15/12/2026");
    // The X is document 5 and becomes the first of the new day, replacing the 4 left by the Z.
    EXPECT_EQ(estado("Variaveis", "COOInicial"), "5");
    ecf->AbreCupom();
    EXPECT_EQ(ecf->GetEstado(), estVenda);
}

TEST_F(NaoFiscalRelatorios, DayLeftOpenNeedsTheZAndTheZFreesToday)
{
    ativarComTabelas();
    cupomPago();
    // The receipt was sold on the 14th and no Z followed. Moving the clock is enough to demand
    // one, and an X can't stand in for it.
    relogio.definir(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    EXPECT_EQ(ecf->GetEstado(), estRequerZ);
    EXPECT_EQ(Erro([&] { ecf->LeituraX(); }),
              "Redução Z de dia anterior não emitida.\n Imprima uma Redução Z para poder vender");
    ecf->ReducaoZ(QDateTime());
    const std::vector<std::string> corpo = corpoLeitura("REDUCAO Z");
    ASSERT_GE(corpo.size(), 10u);
    EXPECT_EQ(corpo[9], NasMargens("Venda Bruta Diaria:", "20,00"));
    // Unlike a Z on the day of the sales, a late one doesn't block: it closes the 14th with its
    // 20,00 and moves DiaMovimento straight to the 15th, with no X needed before selling.
    EXPECT_EQ(ecf->GetEstado(), estLivre);
    EXPECT_EQ(estado("Variaveis", "Estado"), "2");
    EXPECT_EQ(estado("Variaveis", "DiaMovimento"), "15/12/2026");
    EXPECT_EQ(estado("Aliquota03", "TotalDia"), "0");
    // a reading in the middle of a document is refused, the Z too
    ecf->AbreCupom();
    EXPECT_EQ(Erro([&] { ecf->ReducaoZ(QDateTime()); }),
              "O Estado da Impressora não é \"LIVRE\" Cancele o último Documento");
    EXPECT_EQ(Erro([&] { ecf->AbreRelatorioGerencial(0); }), "O Estado da Impressora não é \"LIVRE\"");
}

TEST_F(NaoFiscalRelatorios, ZWhoseSaveFailsBringsTheDayTotalsBack)
{
    ativarComTabelas();
    cupomPago();
    GravadorFalho gravador;
    gravador.falhas = 1;
    EXPECT_NE(Erro([&] { ecf->ReducaoZ(QDateTime()); }), "");
    // The Z clears the day totals as part of its work, so a failed save has to undo that in the
    // driver as well as leave the file alone: estado() looks at the saved values and
    // GetVendaBruta() at the live one.
    EXPECT_EQ(ecf->GetEstado(), estLivre);
    EXPECT_EQ(estado("Variaveis", "ReducoesZ"), "0");
    EXPECT_EQ(estado("Aliquota03", "TotalDia"), "20");
    EXPECT_EQ(ecf->GetVendaBruta(), D("20"));
    // The retry closes the same day and is counted as the first Z, so the failed attempt used no
    // number.
    ecf->ReducaoZ(QDateTime());
    EXPECT_EQ(estado("Variaveis", "ReducoesZ"), "1");
}

}  // namespace
