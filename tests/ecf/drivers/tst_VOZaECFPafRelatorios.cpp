// The four PAF-ECF reports the component composes, printed on the emulated Bematech: the report's
// lines as the component hands them on (compared with lines written by hand), each in one managerial
// report opened, written and closed on the printer; a missing record stops its report before
// anything is sent.
#include "ComponenteNoBematech.h"
#include "FalhaECF.h"

#include <VOZaECFTabelas.h>
#include <VOZaPAFClass.h>

#include <QRegularExpression>

using ecfteste::EstadoFiscalEmulado;
using ecfteste::falhaDe;
using plat::Decimal;

namespace {

// The report's text as the component hands it on, in lines.
class BobinaRelatorio : public IVOZaECFBobina {
public:
    bool EmUso() const override { return true; }
    // Only the report text is kept; the strings of other operations are dropped, so openings and
    // closings never show up here and are checked through relatorio() instead.
    void Linhas(const QString& Operacao, const QString& Texto) override
    {
        if (Operacao != QLatin1String("linharelatoriogerencial"))
            return;
        // the report's own line breaks at the end aside
        QStringList l = Texto.split(QRegularExpression(QStringLiteral("\r?\n")));
        // Blank lines at the end go, while those at the start or in the middle stay and count in
        // the comparisons. That is why an expected list opens with "" but ends on its last printed
        // line.
        while (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        linhas << l;
    }
    // Grows with each call and is never emptied by the class, so a test that prints a second
    // report has to clear it first.
    QStringList linhas;
};

// Joined into one std::string so that a failed comparison shows the two reports as text, line
// under line.
std::string ver(const QStringList& l)
{
    return l.join(QLatin1Char('\n')).toStdString();
}

// The text is captured with its markup still in it, so a rule is expected as its tag on a line of
// its own and not as 48 drawn characters.
const QString dupla = QStringLiteral("</linha_dupla>");
const QString simples = QStringLiteral("</linha_simples>");

class VOZaECFPafRelatorios : public ecfteste::ComponenteNoBematech {
protected:
    void SetUp() override
    {
        // Puts a report named PAF at index 1 of the emulated printer, the one the tests open when
        // they pass index 1.
        Ligar(15, [](EstadoFiscalEmulado& e) { e.relatorios[1] = {QStringLiteral("PAF"), 0}; });
        ecf.SetBobina(&bobina);
    }
    // The report on the printer: any report left open closed first, the opening (20, or "S" with
    // the index), the lines (20 with text) and the closing (21).
    QStringList relatorio() const
    {
        // Reduces the recorded commands to a short list of steps. Commands that are not about
        // managerial reports match no branch, so other traffic to the printer does not disturb the
        // comparison.
        QStringList r;
        for (const QByteArray& q : comandos()) {
            // The hex escape ends at S, which is no hex digit, so this is byte 1C followed by the
            // letter. The bare 1C 14 must be tested before the prefix 1C 14, which it would match
            // as well. Text commands in a row become a single "linhas", however many pieces the
            // text was sent in; value() gives an empty string for the index -1 of an empty list.
            if (q.startsWith("\x1CS"))
                r << "abre " + QString::fromLatin1(q.mid(2, 2));
            else if (q == "\x1C\x14")
                r << QStringLiteral("abre");
            else if (q.startsWith("\x1C\x14") && r.value(r.size() - 1) != QLatin1String("linhas"))
                r << QStringLiteral("linhas");
            else if (q.startsWith("\x1C\x15"))
                r << QStringLiteral("fecha");
        }
        return r;
    }
    // Appends one payment to the list. The total is written with a decimal point, as in "1234.56",
    // while the report is expected to show 1.234,56.
    void formaPagamento(TVOZaECFFormasPagamento& l, QDate dia, const char* descricao, const char* tipo,
                        const char* total)
    {
        TVOZaECFFormaPagamento* f = l.New();
        f->Data = QDateTime(dia, QTime(0, 0));
        f->Descricao = QString::fromUtf8(descricao);
        f->TipoDoc = QString::fromUtf8(tipo);
        f->Total = Decimal::deTexto(QString::fromUtf8(total));
    }

    BobinaRelatorio bobina;
};

TEST_F(VOZaECFPafRelatorios, MeiosDePagamentoPorDiaETipoEResumoPorMeio)
{
    TVOZaECFFormasPagamento formas;
    const QDate d19(2026, 12, 19), d20(2026, 12, 20);
    // The later day is entered first, so the expected text only comes out if the report sorts by
    // day itself.
    formaPagamento(formas, d20, "Cartao", "Cupom Fiscal", "1234.56");
    formaPagamento(formas, d19, "Dinheiro", "Cupom Fiscal", "10.00");
    // the same method in other letters: summed under the first spelling
    formaPagamento(formas, d19, "DINHEIRO", "cupom fiscal", "5.50");
    // Same method and day but another document type: it gets its own detail line, yet joins the
    // others in the sums, 10,00 + 5,50 + 2,00 = 17,50.
    formaPagamento(formas, d19, "Dinheiro", "Nota Fiscal", "2.00");
    ecf.PafMF_RelMeiosPagamento(&formas, QStringLiteral("PERIODO DE 19/12/2026 A 20/12/2026"), 0);

    // The period has 34 characters and is centred in the 48 columns, with 7 spaces on either side.
    const QString titulo = QStringLiteral("       PERIODO DE 19/12/2026 A 20/12/2026       ");
    // Columns of 15, 19 and 12 with one space between them, 48 in all; the closing table uses 27
    // and 20.
    const QString cabecalho = QStringLiteral("Identificação   Tipo                    Valor R$");
    const QString tracos = QStringLiteral("--------------- ------------------- ------------");
    // Each day has its heading and sub-total, then the general total sums by method across the
    // days: 1.234,56 + 17,50 = 1.252,06.
    EXPECT_EQ(ver(bobina.linhas),
              ver({
                  "", dupla, "<ce>MEIOS DE PAGAMENTO</ce>", dupla, "", titulo,
                  "", "<n>DATA DE ACUMULAÇÃO: 19/12/2026</n>", cabecalho, tracos,
                  "Dinheiro        Cupom Fiscal               15,50",
                  "Dinheiro        Nota Fiscal                 2,00",
                  simples, "Sub-Total                                  17,50", "", "",
                  "", "<n>DATA DE ACUMULAÇÃO: 20/12/2026</n>", cabecalho, tracos,
                  "Cartao          Cupom Fiscal            1.234,56",
                  simples, "Sub-Total                               1.234,56", "", "",
                  "", "                  TOTAL GERAL                   ", titulo, "",
                  "Identificação                           Valor R$",
                  "--------------------------- --------------------",
                  "Cartao                                  1.234,56",
                  "Dinheiro                                   17,50",
                  simples, "TOTAL                                   1.252,06",
              }));
    // the caller's list sorted in place: the day, then the description
    EXPECT_EQ(formas[0]->Descricao, QStringLiteral("Dinheiro"));
    // The card payment was entered first and is now last, as it is the only one of the 20th.
    EXPECT_EQ(formas[3]->Descricao, QStringLiteral("Cartao"));
    // one report, index 0, one copy
    EXPECT_EQ(relatorio(), (QStringList{"fecha", "abre", "linhas", "fecha"}));

    // an empty list: the title block, zero sums, no day and no detail heads
    bobina.linhas.clear();
    formas.Clear();
    // With an empty period the centred period line is missing both under the title and under TOTAL
    // GERAL, rather than printed as a blank one.
    ecf.PafMF_RelMeiosPagamento(&formas, QString(), 0);
    EXPECT_EQ(ver(bobina.linhas), ver({
                                      "", dupla, "<ce>MEIOS DE PAGAMENTO</ce>", dupla, "",
                                      simples, "Sub-Total                                   0,00", "", "",
                                      "", "                  TOTAL GERAL                   ", "",
                                      "Identificação                           Valor R$",
                                      "--------------------------- --------------------",
                                      simples, "TOTAL                                       0,00",
                                  }));
    // an index of 1 or more: no title block, the report of that index
    bobina.linhas.clear();
    // The recorded commands pile up over the reports, so they are cleared here to let relatorio()
    // see the next one alone.
    emu->limparQuadros();
    ecf.PafMF_RelMeiosPagamento(&formas, QString(), 1);
    // Without the title block the text starts at the blank line and the rule of the sub-total.
    EXPECT_EQ(bobina.linhas.mid(0, 2), (QStringList{QString(), simples}));
    // The index goes out as two digits, so 1 is read back as "01". The first "fecha" comes before
    // the opening, even when no report was left open.
    EXPECT_EQ(relatorio(), (QStringList{"fecha", "abre 01", "linhas", "fecha"}));
}

TEST_F(VOZaECFPafRelatorios, DAVsEmitidosEmOrdemComNumeroCortado)
{
    TVOZaECFDAVs davs;
    // The time of 10:00 is set on each record but must not show, as the report prints the date
    // alone.
    const auto dav = [&](const char* numero, const char* titulo, QDate dia, int cooDav, int cooCupom, const char* valor) {
        TVOZaECFDAV* d = davs.New();
        d->Numero = QString::fromUtf8(numero);
        d->Titulo = QString::fromUtf8(titulo);
        d->DtEmissao = QDateTime(dia, QTime(10, 0));
        d->COO_Dav = cooDav;
        d->COO_Cupom = cooCupom;
        d->Valor = Decimal::deTexto(QString::fromUtf8(valor));
    };
    // The numbers are text: the expected order puts 10 before 9 within the same day, which is
    // neither the order of entry nor rising numeric order.
    dav("9", "ORCAMENTO", {2026, 12, 19}, 12, 0, "7.5");
    dav("10", "PEDIDO", {2026, 12, 19}, 13, 14, "1234.5");
    // Entered last but dated a day earlier, so it must come out first. Its 14 digits are cut to 13
    // and its title to 34 characters, which with the space between them fill the 48 columns.
    dav("12345678901234", "ORDEM DE SERVICO DE UM TITULO LONGO DEMAIS", {2026, 12, 18}, 1, 2, "0");
    ecf.PafMF_RelDAVEmitidos(&davs, QStringLiteral("REFERENCIA: 18/12/2026 A 19/12/2026"), 0);
    // Each DAV takes two lines and a blank one. Short numbers are aligned right in 13 columns and
    // short titles padded to 34, hence the 28 spaces after PEDIDO and 25 after ORCAMENTO. Both COO
    // values have six digits, and a zero one still prints as 000000.
    EXPECT_EQ(ver(bobina.linhas),
              ver({
                  "", dupla, "<ce>DAV EMITIDOS</ce>", dupla, "",
                  "      REFERENCIA: 18/12/2026 A 19/12/2026       ", "",
                  "NUMERO  TITULO  EMISSAO COO_DAV COO_CUP VL.TOTAL", simples,
                  "1234567890123 ORDEM DE SERVICO DE UM TITULO LONG",
                  "18/12/2026 000001 000002 R$                 0,00", "",
                  "           10 PEDIDO" + QString(28, QLatin1Char(' ')),
                  "19/12/2026 000013 000014 R$             1.234,50", "",
                  "            9 ORCAMENTO" + QString(25, QLatin1Char(' ')),
                  "19/12/2026 000012 000000 R$                 7,50", "",
                  simples, "3 DAV listado(s)",
              }));
    EXPECT_EQ(relatorio(), (QStringList{"fecha", "abre", "linhas", "fecha"}));

    // the settings form's button: an empty list, its placeholder period, index 0
    bobina.linhas.clear();
    davs.Clear();
    // The index passed is 1, so the expected text starts at the blank line above the period, with
    // no title block.
    ecf.PafMF_RelDAVEmitidos(&davs, QStringLiteral("REFERENCIA: 00/00/0000 A 00/00/0000"), 1);
    // With no DAV between them the rule under the heading and the one above the count stand
    // together.
    EXPECT_EQ(ver(bobina.linhas), ver({"", "      REFERENCIA: 00/00/0000 A 00/00/0000       ", "",
                                       "NUMERO  TITULO  EMISSAO COO_DAV COO_CUP VL.TOTAL", simples, simples,
                                       "0 DAV listado(s)"}));
}

TEST_F(VOZaECFPafRelatorios, IdentificacaoDoPafEFaltaDoRegistro)
{
    EXPECT_EQ(falhaDe([&] { ecf.PafMF_RelIdentificacaoPafECF(nullptr, 0); }).mensagem,
              QStringLiteral("IdentificacaoPaf não informado"));
    // The missing record is noticed before any report command goes out, not even the closing that
    // normally comes first.
    EXPECT_TRUE(relatorio().isEmpty());

    TVOZaECFIdentificacaoPAF id;
    id.NumeroLaudo = QStringLiteral("LAUDO123");
    id.DataLaudo = QDateTime(QDate(2020, 3, 4), QTime(9, 0));
    id.VersaoER = QStringLiteral("02.06");
    // This value and the e-mail below are filled in but have no line in the report; comparing the
    // whole text would reveal either of them.
    id.NumeroCredencimento = QStringLiteral("não sai");
    TVOZaECFEmpresa& e = *id.Empresa();
    // Given with its punctuation, expected on paper as digits only: 01234567000122.
    e.SetCNPJ(QStringLiteral("01.234.567/0001-22"));
    e.RazaoSocial = QStringLiteral("Software Ltda");
    e.Endereco = QStringLiteral("Rua A, 1");
    e.Cidade = QStringLiteral("Curitiba");
    e.Uf = QStringLiteral("PR");
    e.Cep = QStringLiteral("80000-000");
    e.Telefone = QStringLiteral("(41) 3333-4444");
    e.Contato = QStringLiteral("Ana");
    e.Email = QStringLiteral("nao@sai");
    id.Paf()->Nome = QStringLiteral("Kestrunova");
    id.Paf()->SetVersao(QStringLiteral("1.0"));
    id.Paf()->PrincipalExe()->SetNome(QStringLiteral("KESTRUNOVA"));
    // Given in lower case and expected in capitals, like the "ff" of the second file below.
    id.Paf()->PrincipalExe()->SetMD5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    // One path with backslashes and one with slashes: both must be cut down to the file name,
    // whatever system the test runs on.
    id.OutrosArquivos()->Add(QStringLiteral("C:\\PAF\\lib\\um.dll"));
    id.OutrosArquivos()->Add(QStringLiteral("/opt/paf/dois.so"));
    // Only the second file gets an MD5; the first still prints its "MD-5: " label with nothing
    // after it.
    id.OutrosArquivos()->GetObject(1)->SetMD5(QStringLiteral("ff"));
    id.ArquivoListaAutenticados()->SetNome(QStringLiteral("C:\\PAF\\lista.txt"));
    id.ECFsAutorizados()->New()->NumeroSerie = QStringLiteral("BE0910101000112233");
    id.ECFsAutorizados()->New()->NumeroSerie = QStringLiteral("EP0001");
    ecf.PafMF_RelIdentificacaoPafECF(&id, 0);
    // Each of the other files closes with a blank line and the group adds another, hence the two
    // in a row after dois.so.
    EXPECT_EQ(ver(bobina.linhas),
              ver({
                  "", dupla, "<ce>IDENTIFICACAO DO PAF-ECF</ce>", dupla, "",
                  dupla, "LAUDO NUMERO: <n>LAUDO123</n>", "EMISSÃO DO LAUDO: <n>04/03/2020</n>", dupla, "",
                  "<n>EMPRESA DESENVOLVEDORA</n>", simples,
                  "CNPJ........: 01234567000122", "Razao Social: Software Ltda", "Endereco....: Rua A, 1",
                  "Cidade/UF...: Curitiba/PR", "CEP.........: 80000-000", "Telefone....: (41) 3333-4444",
                  "Contato.....: Ana", "",
                  "<n>IDENTIFICACAO DO PAF-ECF</n>", simples,
                  "Nome Comerc.: Kestrunova", "Versao......: 1.0", "Princ. Exec.: KESTRUNOVA",
                  "MD-5........: 0123456789ABCDEF0123456789ABCDEF", "",
                  "<n>OUTROS ARQUIVOS UTILIZADOS</n>", simples,
                  "um.dll", "MD-5: ", "", "dois.so", "MD-5: FF", "", "",
                  "<n>ARQ. LISTA AUTENTICADOS</n>", simples, "lista.txt", "MD-5: ", "",
                  "<n>VERSAO ER-PAF-ECF</n>", simples, "ER-PAF-ECF..: 02.06", "",
                  "<n>ECFS AUTORIZADOS</n>", simples, "BE0910101000112233", "EP0001",
              }));
    EXPECT_EQ(relatorio(), (QStringList{"fecha", "abre", "linhas", "fecha"}));
}

TEST_F(VOZaECFPafRelatorios, ParametrosDeConfiguracaoEmTextoENoRegistro)
{
    // The text form keeps its title block even at index 1, unlike the payment and DAV reports, and
    // has no blank line before it.
    ecf.PafMF_RelParametrosConfiguracao(QStringLiteral("X"), 1);
    EXPECT_EQ(ver(bobina.linhas), ver({dupla, "<ce>PARÂMETROS DE CONFIGURAÇÃO</ce>", dupla, "",
                                       "Perfil de Requisitos Configurado: X"}));
    EXPECT_EQ(relatorio(), (QStringList{"fecha", "abre 01", "linhas", "fecha"}));

    // Without this the commands of the report above would still be recorded and the check for an
    // empty list below would fail.
    emu->limparQuadros();
    bobina.linhas.clear();
    // The cast selects the form that takes the record, not the one that takes a text.
    EXPECT_EQ(falhaDe([&] { ecf.PafMF_RelParametrosConfiguracao(static_cast<TVOZaECFInfoPaf*>(nullptr), 0); }).mensagem,
              QStringLiteral("Parâmetros de configuração do Paf-ECF não informados"));
    EXPECT_TRUE(relatorio().isEmpty());

    TVOZaECFInfoPaf p;
    p.Nome = QStringLiteral("Kestrunova");
    p.SetVersao(QStringLiteral("1.0"));
    p.Linguagem = QStringLiteral("C++");
    p.SistemaOperacional = QStringLiteral("Linux");
    p.BancoDados = QStringLiteral("PostgreSQL");
    p.TipoFuncionamento = tpfEmRede;
    p.TipoDesenvolvimento = tpdExclusivoTerceirizado;
    p.IntegracaoPAFECF = tpiNaoIntegra;
    // Just three flags are turned on, spread over the report, so the checks below can tell an S
    // from the N of flags left at their defaults.
    p.RealizaPreVenda = true;
    p.MinasLegal = true;
    p.TrocoEmCartao = true;
    ecf.PafMF_RelParametrosConfiguracao(&p, 0);
    const QStringList& l = bobina.linhas;
    // 48 columns: labels of 23, items of 45, the flag in columns 46 to 48
    EXPECT_EQ(ver(l.mid(0, 30)),
              ver({
                  dupla, "<ce>PARÂMETROS DE CONFIGURAÇÃO</ce>", dupla, "",
                  "Todas as parametrizações relacionadas neste",
                  "relatório são de configuração inacessível ao",
                  "usuário do PAF-ECF.",
                  "A ativação ou não destes parâmetros é",
                  "determinada pela unidade federada e somente pode",
                  "ser feita pela intervenção da empresa",
                  "desenvolvedora do PAF-ECF.", "",
                  "<n>IDENTIFICAÇÃO E CARACTERISTICAS DO</n>", "<n>PROGRAMA APLICATIVO FISCAL</n>", simples,
                  "Nome Comercial.........: Kestrunova",
                  "Versão.................: 1.0",
                  "Ling. Programação......: C++",
                  "Sist. Operacional......: Linux",
                  "Banco de Dados.........: PostgreSQL", "",
                  "<n>FUNCIONALIDADES</n>", simples,
                  "Tipo de Funcionamento..: Em Rede",
                  "Tipo de Desenvolvimento: Exclusivo-Terceirizado",
                  "Integração com PAF-ECF.: Não Integrado", "",
                  "<n>PARÂMETROS PARA NÃO CONCOMITÂNCIA</n>", simples, "<n>Req IV</n>",
              }));
    // Position 30 follows the 30 lines compared above. value() returns an empty string when the
    // report is too short, so the check fails instead of reading past the end.
    EXPECT_EQ(l.value(30), QStringLiteral("ITEM 2: Realiza registros de pré-venda"));
    // An item too long for one line carries its flag on the last line only, with the text filled
    // with dots up to column 45.
    EXPECT_EQ(l.value(31), QStringLiteral("conforme definido no inciso II do art. 1º....: S"));
    EXPECT_EQ(l.value(33), QStringLiteral("fiscal, conf. defin. no inciso III do art.1º.: N"));
    EXPECT_TRUE(l.contains(QStringLiteral("ITEM 2 : MINAS LEGAL.........................: S")));
    EXPECT_TRUE(l.contains(QStringLiteral("ITEM 2A: CUPOM MANIA.........................: N")));
    // a group closed by an empty line, the next heading with its rule
    const qsizetype anexo = l.indexOf(QStringLiteral("constante no Anexo II........................: N"));
    // Stops the test if the line was not found: with -1 the next check would quietly compare the
    // start of the report.
    ASSERT_GE(anexo, 0);
    EXPECT_EQ(ver(l.mid(anexo + 1, 4)), ver({"", "<n>OFICINA DE CONSERTO</n>", simples, "<n>Req. XLI</n>"}));
    EXPECT_EQ(ver(l.mid(l.size() - 2)), ver({"<n>REQUISITO XIV</n>",
                                             "ITEM 4: TROCO EM CARTÃO......................: S"}));
    // The length counts the markup tags too, so a heading has to fit in 48 together with its tags.
    for (const QString& linha : l)
        EXPECT_LE(linha.size(), 48) << linha.toStdString();
    EXPECT_EQ(relatorio(), (QStringList{"fecha", "abre", "linhas", "fecha"}));
}

TEST_F(VOZaECFPafRelatorios, IdentificacaoDeDemonstracaoSoNoRelatorio)
{
    const auto id = IdentificacaoPAFDemonstracao();
    ASSERT_TRUE(id);
    EXPECT_EQ(id->OutrosArquivos()->Count(), 5);
    EXPECT_EQ(id->ECFsAutorizados()->Count(), 3);
    // The name must already be in capitals, so turning it to upper case changes nothing.
    EXPECT_EQ(id->Paf()->PrincipalExe()->Nome(), id->Paf()->PrincipalExe()->Nome().toUpper());
    ecf.PafMF_RelIdentificacaoPafECF(id.get(), 0);
    // The sample record goes through the same report as a real one; a file name and a serial
    // number found among the lines show that both its lists were printed.
    EXPECT_TRUE(bobina.linhas.contains(QStringLiteral("Arquivo5.so")));
    EXPECT_TRUE(bobina.linhas.contains(QStringLiteral("SERIE300000000000000")));
}

}  // namespace
