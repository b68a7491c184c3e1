// The response record of the file dialect: approval, vouchers, instalments and amounts, and the list
// of pending responses.
#include <VOZaTEFDResp.h>

#include <gtest/gtest.h>

namespace {

using plat::Decimal;

// Takes whole hundredths with scale 2, so reais(5001) is 50.01; expected amounts are exact and
// never pass through floating point.
Decimal reais(long long centavos)
{
    return Decimal::deMantissa(centavos, 2);
}

// Loads a record in two steps: the lines go into the content, then ConteudoToProperty derives the
// fields the tests read. Clearing first lets one record be loaded again without lines of the
// previous load mixing in, which the header test relies on.
void carregar(TVOZaTEFDResp& r, const QStringList& linhas)
{
    r.Conteudo()->Clear();
    for (const QString& l : linhas)
        r.Conteudo()->AdicionarLinha(l);
    r.ConteudoToProperty();
}

TEST(TVOZaTEFDRespTXT, Aprovacao)
{
    struct Caso {
        const char* status;  // nullptr = no 009 line
        bool aprovada;
    };
    // Zero counts as approved at any width and with blanks around it, and P1 in either letter
    // case. Other numbers, other letters and a record with no status line are all refused, so a
    // missing answer never passes as an approval.
    const Caso casos[] = {{"0", true},  {"000", true}, {"p1", true},  {"P1", true},  {" 00 ", true},
                          {nullptr, false}, {"5", false},  {"P2", false}, {"X", false}, {"FF", false}};
    for (const Caso& c : casos) {
        TVOZaTEFDRespTXT r;
        QStringList linhas{QStringLiteral("000-000 = CRT")};
        // A null status leaves the line out altogether, which is a different case from a line with
        // an empty value.
        if (c.status)
            linhas << QStringLiteral("009-000 = ") + QString::fromUtf8(c.status);
        carregar(r, linhas);
        EXPECT_EQ(r.TransacaoAprovada(), c.aprovada) << (c.status ? c.status : "(none)");
    }
}

TEST(TVOZaTEFDRespTXT, Comprovantes)
{
    // The second line has quotes inside its text: only the outer pair is taken off. The third has
    // no quotes at all and must come through unchanged.
    const QStringList comum{QStringLiteral("028-000 = 3"), QStringLiteral("029-001 = \"LINHA 1\""),
                            QStringLiteral("029-002 = \"LINHA \"2\"\""), QStringLiteral("029-003 = LINHA 3")};
    const QStringList tres{QStringLiteral("LINHA 1"), QStringLiteral("LINHA \"2\""), QStringLiteral("LINHA 3")};
    const QStringList estab{QStringLiteral("714-000 = 2"), QStringLiteral("715-001 = \"E1\""),
                            QStringLiteral("715-002 = \"E2\"")};
    const QStringList cliente{QStringLiteral("712-000 = 2"), QStringLiteral("713-001 = \"C1\""),
                              QStringLiteral("713-002 = \"C2\"")};
    const QStringList reduzida{QStringLiteral("710-000 = 1"), QStringLiteral("711-001 = \"R1\"")};

    struct Caso {
        const char* nome;
        QStringList linhas;
        bool viaReduzida;
        QStringList via1, via2;
        int qtd;
    };
    // The first copy is the reduced one when it is requested, else the 713 lines, else the common
    // 029 lines; the second is the 715 lines, else the common ones. In each row the expected count
    // equals the length of the shorter copy. In "dividido" 028-001 = 2 gives A and B to the first
    // copy, and the remaining three lines go to the second.
    const QList<Caso> casos{
        {"comum", comum, false, tres, tres, 3},
        {"estabelecimento", comum + estab, false, tres, {"E1", "E2"}, 2},
        {"cliente", comum + estab + cliente, false, {"C1", "C2"}, {"E1", "E2"}, 2},
        {"cliente_com_reduzida_pedida", comum + cliente + reduzida, true, {"R1"}, tres, 1},
        {"reduzida_nao_pedida", comum + cliente + reduzida, false, {"C1", "C2"}, tres, 2},
        {"dividido",
         {"028-001 = 2", "029-001 = A", "029-002 = B", "029-003 = C", "029-004 = D", "029-005 = E"},
         false,
         {"A", "B"},
         {"C", "D", "E"},
         2},
        {"sem_comprovante", {"009-000 = 0"}, false, {}, {}, 0},
    };
    for (const Caso& c : casos) {
        TVOZaTEFDRespTXT r;
        // Set before loading, so the choice is already in place whenever the record picks its
        // copies.
        r.ViaClienteReduzida = c.viaReduzida;
        carregar(r, c.linhas);
        EXPECT_EQ(r.ImagemComprovante1aVia(), c.via1) << c.nome;
        EXPECT_EQ(r.ImagemComprovante2aVia(), c.via2) << c.nome;
        EXPECT_EQ(r.QtdLinhasComprovante, c.qtd) << c.nome;
    }
}

TEST(TVOZaTEFDRespTXT, Parcelas)
{
    // The count alone creates no instalments: QtdParcelas is 3 while the list stays empty. Code
    // that walks the list must use its own Count, not QtdParcelas.
    TVOZaTEFDRespTXT semDatas;
    carregar(semDatas, {QStringLiteral("018-000 = 3")});
    EXPECT_EQ(semDatas.QtdParcelas, 3);
    EXPECT_EQ(semDatas.Parcelas()->Count(), 0);

    TVOZaTEFDRespTXT r;
    // Index 001 becomes list position 0. Dates are read as day, month, year, so 15012027 is 15
    // January 2027, and 5001 is 50.01. There is no 021-002 line, so the second instalment's
    // NSUParcela is a single blank, not an empty string.
    carregar(r, {QStringLiteral("018-000 = 2"), QStringLiteral("019-001 = 15012027"), QStringLiteral("019-002 = 15022027"),
                 QStringLiteral("020-001 = 5000"), QStringLiteral("020-002 = 5001"), QStringLiteral("021-001 = NSU1")});
    ASSERT_EQ(r.Parcelas()->Count(), 2);
    EXPECT_EQ(r.Parcelas()->Objects(0)->Vencimento, QDate(2027, 1, 15));
    EXPECT_EQ(r.Parcelas()->Objects(0)->Valor, reais(5000));
    EXPECT_EQ(r.Parcelas()->Objects(0)->NSUParcela, QStringLiteral("NSU1"));
    EXPECT_EQ(r.Parcelas()->Objects(1)->Vencimento, QDate(2027, 2, 15));
    EXPECT_EQ(r.Parcelas()->Objects(1)->Valor, reais(5001));
    EXPECT_EQ(r.Parcelas()->Objects(1)->NSUParcela, QStringLiteral(" "));
}

TEST(TVOZaTEFDRespTXT, ValoresTiposECamposDoSistema)
{
    TVOZaTEFDRespTXT r;
    // The total adds two lines: 1000 from 003-000 and 250 from 899-103 give 12.50. The date and
    // the time also come from separate lines and are joined into one value.
    carregar(r, {QStringLiteral("000-000 = CRT"), QStringLiteral("001-000 = 36001"), QStringLiteral("003-000 = 1000"),
                 QStringLiteral("899-103 = 250"), QStringLiteral("010-000 = REDECARD"), QStringLiteral("010-005 = 1234"),
                 QStringLiteral("022-000 = 18122026"), QStringLiteral("023-000 = 101530"),
                 QStringLiteral("899-001 = s"), QStringLiteral("899-002 = 03"), QStringLiteral("899-003 = 2"),
                 QStringLiteral("709-000 = 110"), QStringLiteral("999-999 = 0")});
    EXPECT_EQ(r.ValorTotal, reais(1250));
    EXPECT_EQ(r.Header, QStringLiteral("CRT"));
    EXPECT_EQ(r.ID, 36001);
    EXPECT_EQ(r.Rede, QStringLiteral("REDECARD"));
    EXPECT_EQ(r.NFCeSAT().UltimosQuatroDigitos, QStringLiteral("1234"));
    EXPECT_EQ(r.DataHoraTransacaoComprovante, QDateTime(QDate(2026, 12, 18), QTime(10, 15, 30)));
    EXPECT_TRUE(r.CNFEnviado());
    EXPECT_EQ(r.IndiceFPG_ECF(), QStringLiteral("03"));
    EXPECT_EQ(r.OrdemPagamento(), 2);
    EXPECT_EQ(r.Desconto, reais(110));
    EXPECT_TRUE(r.TrailerOk());

    // The system's own lines go into the content, so that a backup restores them.
    r.SetOrdemPagamento(0);
    r.SetCNFEnviado(false);
    // Read from the content, not from the field: the setters have replaced the loaded "2" with "0"
    // and the lower-case "s" with "N".
    EXPECT_EQ(r.LeInformacao(899, 3)->AsString(), QStringLiteral("0"));
    EXPECT_EQ(r.LeInformacao(899, 1)->AsString(), QStringLiteral("N"));

    struct Caso {
        int tipo;
        TVOZaTEFDRespTipoOperacao op;
        bool debito, credito;
    };
    using Op = TVOZaTEFDRespTipoOperacao;
    // Types 10 and 11 are credit, 20 to 24 and 40 are debit, and 99 is neither, so Debito and
    // Credito may both be false.
    const Caso casos[] = {{10, Op::opAvista, false, true},    {11, Op::opParcelado, false, true},
                          {20, Op::opAvista, true, false},    {22, Op::opParcelado, true, false},
                          {24, Op::opPreDatado, true, false}, {40, Op::opParcelado, true, false},
                          {99, Op::opOutras, false, false}};
    for (const Caso& c : casos) {
        TVOZaTEFDRespTXT t;
        // The 024 date is given to every type, but it is checked just for the pre-dated one, type
        // 24.
        carregar(t, {QStringLiteral("011-000 = %1").arg(c.tipo), QStringLiteral("024-000 = 01022027")});
        EXPECT_EQ(t.TipoOperacao, c.op) << c.tipo;
        EXPECT_EQ(t.Debito, c.debito) << c.tipo;
        EXPECT_EQ(t.Credito, c.credito) << c.tipo;
        if (c.tipo == 40) {
            EXPECT_EQ(t.ParceladoPor, TVOZaTEFDRespParceladoPor::parcADM);
        }
        if (c.op == Op::opPreDatado) {
            EXPECT_EQ(t.DataPreDatado, QDate(2027, 2, 1));
        }
    }
}

TEST(TVOZaTEFDRespTXT, LinhaSemSeparadorDepoisDoCabecalhoEsvaziaHeader)
{
    TVOZaTEFDRespTXT r;
    // A text line without a key empties the header read before it, while "!!" leaves it alone. The
    // second load uses the same record, so it also shows that the header is filled again.
    carregar(r, {QStringLiteral("000-000 = CRT"), QStringLiteral("LIXO SEM CHAVE")});
    EXPECT_EQ(r.Header, QString());
    carregar(r, {QStringLiteral("000-000 = CRT"), QStringLiteral("!!")});
    EXPECT_EQ(r.Header, QStringLiteral("CRT"));
}

TEST(TVOZaTEFDResp, AssignCopiaLinhasBackupETipo)
{
    TVOZaTEFDRespTXT origem;
    carregar(origem, {QStringLiteral("000-000 = CRT"), QStringLiteral("003-000 = 500")});
    // The blanks around the path are dropped, so the copy reports it trimmed.
    origem.SetArqBackup(QStringLiteral(" /b/VOZa_TEFDial_001.tef "));
    origem.TipoGP = TVOZaTEFDTipo::gpTefDial;
    TVOZaTEFDRespTXT copia;
    copia.Assign(origem);
    EXPECT_EQ(copia.ValorTotal, reais(500));
    EXPECT_EQ(copia.ArqBackup(), QStringLiteral("/b/VOZa_TEFDial_001.tef"));
    EXPECT_EQ(copia.TipoGP, TVOZaTEFDTipo::gpTefDial);
    // Clear drops the lines but keeps TipoGP, so an emptied record still belongs to its manager.
    copia.Clear();
    EXPECT_EQ(copia.TipoGP, TVOZaTEFDTipo::gpTefDial);
    EXPECT_EQ(copia.Conteudo()->Count(), 0);
}

TEST(TVOZaTEFDRespostasPendentes, TotaisESaldo)
{
    TVOZaTEFDRespostasPendentes p;
    auto a = std::make_unique<TVOZaTEFDRespTXT>();
    a->ValorTotal = reais(3000);
    a->Desconto = reais(110);
    a->Saque = reais(1000);
    auto b = std::make_unique<TVOZaTEFDRespTXT>();
    b->ValorTotal = reais(4000);
    b->Desconto = reais(220);
    // The order 1 marks this response as already registered; the first keeps its initial order and
    // is the one SaldoRestante counts.
    b->SetOrdemPagamento(1);
    // The fields are set before this point because the move leaves a and b null.
    p.Add(std::move(a));
    p.Add(std::move(b));
    p.SaldoAPagar = reais(10000);
    // Discounts are summed with the sign turned: 1.10 + 2.20 gives -3.30. TotalPago leaves them
    // out and takes off the withdrawal: 30.00 + 40.00 - 10.00 = 60.00.
    EXPECT_EQ(p.TotalDesconto(), -reais(330));
    EXPECT_EQ(p.TotalPago(), reais(6000));
    // Only the first is not registered yet: 100.00 - (30.00 - 10.00 + 1.10).
    EXPECT_EQ(p.SaldoRestante(), reais(7890));
}

}  // namespace
