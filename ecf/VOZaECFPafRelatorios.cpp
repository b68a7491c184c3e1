// The four reports of the PAF-ECF menu the component composes itself and prints as a managerial
// report of one copy: the payment methods of a period, the DAVs issued, the program's
// identification and its configuration parameters. The lines carry the component's formatting tags
// (double and single rules, centred and bold), which the report translates for the printer. A
// missing record stops its report before anything is sent.
#include "VOZaECF.h"

#include "VOZaECFTabelas.h"
#include "VOZaPAFClass.h"

namespace {

// Both rules are written as a tag alone on its line, so the code that uses them needs no column
// count.
const QString kLinhaDupla = QStringLiteral("</linha_dupla>");
const QString kLinhaSimples = QStringLiteral("</linha_simples>");

// Padded right (or cut) to n characters.
QString direita(const QString& t, int n, QChar preenche = QLatin1Char(' '))
{
    // The clamp matters on a narrow printer, where a width such as colunas - 28 can fall below
    // zero: QString::left takes a negative count as the whole text, while 0 gives an empty one.
    // leftJustified alone would pad but not cut, hence the left before it.
    return t.left(std::max(n, 0)).leftJustified(std::max(n, 0), preenche);
}

// Padded left (or cut to its first n characters).
QString esquerda(const QString& t, int n)
{
    // The cut drops the end, not the beginning: "1234" in 6 gives two blanks and "1234", while a
    // text of 15 characters in 13 loses its last two.
    return t.left(std::max(n, 0)).rightJustified(std::max(n, 0), QLatin1Char(' '));
}

// Half of the free space goes to the left and direita fills the rest, so an odd blank falls on the
// right: 5 characters in 48 get 21 blanks before and 22 after. A text wider than n gets no blanks
// and is cut to n.
QString centro(const QString& t, int n)
{
    return direita(QString(std::max(n - int(t.size()), 0) / 2, QLatin1Char(' ')) + t, n);
}

// An amount with thousands and decimal separators, right-aligned in `largura`.
QString valor(const plat::Decimal& v, int largura)
{
    // Unlike the text helpers, this one does not cut: an amount wider than the column keeps its
    // digits and makes the line longer.
    return v.paraTextoBrasil(2).rightJustified(largura, QLatin1Char(' '));
}

// 42 becomes "000042"; a number of more than six digits is kept whole.
QString zeros6(int n)
{
    return QString::number(n).rightJustified(6, QLatin1Char('0'));
}

// A text in lines of at most `colunas` characters, broken at blanks (a word longer than a line is
// cut).
QStringList quebrarEmPalavras(const QString& texto, int colunas)
{
    // Words gather in `linha` until the next one no longer fits, and the line then moves to
    // `linhas`. With 6 columns, "aa bbb cccc" gives "aa bbb" (2 + 1 + 3 = 6 still fits) and
    // "cccc". colunas must be at least 1, because each turn of the inner loop has to take
    // something off the word.
    QStringList linhas;
    QString linha;
    // Skipping the empty parts turns a run of blanks into one break, so `palavra` is not empty
    // here. It is a copy because the loop below shortens it.
    for (QString palavra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word of 10 letters in 4 columns leaves two full lines here and goes on with its last 2
        // letters, which the next word may still join. A word that fits exactly does not enter the
        // loop.
        while (palavra.size() > colunas) {
            // The pending line goes out before the pieces of the long word, otherwise the text
            // would change order.
            if (!linha.isEmpty())
                linhas << linha;
            linhas << palavra.left(colunas);
            palavra = palavra.mid(colunas);
            linha.clear();
        }
        // The 1 in the sum below is the blank between the words; a word that opens a line takes
        // none.
        if (linha.isEmpty())
            linha = palavra;
        else if (linha.size() + 1 + palavra.size() <= colunas)
            linha += QLatin1Char(' ') + palavra;
        else {
            linhas << linha;
            linha = palavra;
        }
    }
    // The last line is still pending when the words run out. A text that is empty or all blanks
    // gives an empty list.
    if (!linha.isEmpty())
        linhas << linha;
    return linhas;
}

// The file name without its folder, as the other program wrote it (either slash, or a drive).
QString nomeArquivo(const QString& caminho)
{
    // lastIndexOf gives -1 for a separator that is absent, so a name with none of the three starts
    // at 0 and is returned whole; "C:prog.exe" gives "prog.exe". The search is done by hand
    // because QFileInfo does not take a backslash as a separator on every platform.
    const qsizetype i = std::max({caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\')),
                                  caminho.lastIndexOf(QLatin1Char(':'))});
    return caminho.mid(i + 1);
}

// Adds the entry to the list under its day and method (and type, when it counts), the texts
// compared in upper case; a first entry keeps its spelling.
void acumular(TVOZaECFFormasPagamento& lista, const TVOZaECFFormaPagamento& e, bool porTipo)
{
    // A plain search from the start, so the order in which entries arrive decides which spelling
    // survives. Two entries without a date count as the same day, which the payment summary relies
    // on.
    for (const auto& a : lista) {
        if (a->Data == e.Data && MaiusculasECF(a->Descricao) == MaiusculasECF(e.Descricao) &&
            (!porTipo || MaiusculasECF(a->TipoDoc) == MaiusculasECF(e.TipoDoc))) {
            // Only the total of the later entry is used; with porTipo false, its type is lost in
            // the merge.
            a->Total += e.Total;
            return;
        }
    }
    // The new entry belongs to `lista` and is filled field by field, so changing it later leaves
    // the source entry as it was.
    TVOZaECFFormaPagamento* novo = lista.New();
    novo->Data = e.Data;
    novo->Descricao = e.Descricao;
    novo->Total = e.Total;
    novo->TipoDoc = e.TipoDoc;
}

// Both results have three characters, the width that an item row of the configuration report
// reserves for its switch.
QString flag(bool b)
{
    return b ? QStringLiteral(": S") : QStringLiteral(": N");
}

}  // namespace

// Works in two passes over merged copies. `diario` holds one row per day, method and type and
// gives the daily blocks with their subtotals; `resumo` holds one row per method and gives the
// general total. Two entries of 10.00 and 5.00 with the same day, method and type print as one row
// of 15.00; 7.00 of that method on the next day has its own row and subtotal, and the summary
// shows 22.00.
void TVOZaECF::PafMF_RelMeiosPagamento(TVOZaECFFormasPagamento* AFormasPagamento, const QString& ATituloRelatorio,
                                       int AIndiceRelatorio)
{
    const int colunas = Colunas();
    const bool comTitulo = !ATituloRelatorio.trimmed().isEmpty();
    QStringList l{QString()};
    if (AIndiceRelatorio < 1)
        l << kLinhaDupla << QStringLiteral("<ce>MEIOS DE PAGAMENTO</ce>") << kLinhaDupla << QString();
    if (comTitulo)
        l << centro(ATituloRelatorio, colunas);

    // The merged rows live in this local list, so the caller's totals do not change, although the
    // caller's own list is left sorted. A null list is treated as an empty one.
    TVOZaECFFormasPagamento diario;
    if (AFormasPagamento) {
        AFormasPagamento->Ordenar();
        for (const auto& f : *AFormasPagamento)
            acumular(diario, *f, true);
    }
    // The loop below detects a new day by comparing each row with the one before, so the rows of a
    // day must be neighbours.
    diario.Ordenar();

    QDateTime dataAtual;
    plat::Decimal soma;
    TVOZaECFFormasPagamento totais;
    // Shared by the change of day and the end of the list. It captures `l` and `soma` by reference
    // and resets the sum, so the next day starts from nothing.
    const auto subtotal = [&] {
        l << kLinhaSimples << QStringLiteral("Sub-Total                           ") + valor(soma, 12) << QString()
          << QString();
        soma = plat::Decimal();
    };
    for (const auto& e : diario) {
        const TVOZaECFFormaPagamento& a = *e;
        // dataAtual starts invalid, so the first day opens its block without a subtotal before it;
        // each later day first closes the previous one.
        if (a.Data != dataAtual) {
            if (dataAtual.isValid())
                subtotal();
            dataAtual = a.Data;
            if (dataAtual.isValid())
                l << QString()
                  << QStringLiteral("<n>DATA DE ACUMULAÇÃO: ") + dataAtual.toString(QStringLiteral("dd/MM/yyyy")) +
                         QStringLiteral("</n>");
            l << QStringLiteral("Identificação   Tipo                    Valor R$")
              << QString(15, QLatin1Char('-')) + " " + QString(19, QLatin1Char('-')) + " " + QString(12, QLatin1Char('-'));
        }
        // The columns take 15 + 1 + 19 + 1 + 12 = 48 characters whatever the printer's width.
        // Names and types are cut to their columns, but the amount is not.
        l << direita(a.Descricao, 15) + " " + direita(a.TipoDoc, 19) + " " + valor(a.Total, 12);
        // `diario` already has each day, method and type once, so this copies the row into a list
        // whose dates the summary can erase.
        acumular(totais, a, true);
        soma += a.Total;
    }
    // The loop closes a day only when another begins, so the last one is closed here. With no
    // payments, this still prints a subtotal line.
    subtotal();

    l << QString() << centro(QStringLiteral("TOTAL GERAL"), colunas);
    if (comTitulo)
        l << centro(ATituloRelatorio, colunas);
    l << QString() << QStringLiteral("Identificação                           Valor R$")
      << QString(27, QLatin1Char('-')) + " " + QString(20, QLatin1Char('-'));

    // the summary: each method once, its types summed
    totais.Ordenar();
    // Filled with porTipo false and undated entries, so the method is the only key left that tells
    // rows apart.
    TVOZaECFFormasPagamento resumo;
    for (const auto& a : totais) {
        // Without its date, an entry matches the same method of the other days. The entries
        // changed here are the copies in `totais`, not the caller's.
        a->Data = QDateTime();
        acumular(resumo, *a, false);
    }
    resumo.Ordenar();
    // From here on the same variable holds the general total, summed from the very rows printed in
    // the summary.
    soma = plat::Decimal();
    for (const auto& a : resumo) {
        l << direita(a->Descricao, 27) + " " + valor(a->Total, 20);
        soma += a->Total;
    }
    l << kLinhaSimples << QStringLiteral("TOTAL                ") + valor(soma, 27) << QString();
    RelatorioGerencial(l, 1, AIndiceRelatorio);
}

// Each DAV takes two printed lines and a blank one, both lines laid out to fill the printer's
// width. A null list still prints a report, with a count of 0.
void TVOZaECF::PafMF_RelDAVEmitidos(TVOZaECFDAVs* DAVsEmitidos, const QString& TituloRelatorio, int IndiceRelatorio)
{
    const int colunas = Colunas();
    QStringList l{QString()};
    if (IndiceRelatorio <= 0)
        l << kLinhaDupla << QStringLiteral("<ce>DAV EMITIDOS</ce>") << kLinhaDupla << QString();
    if (!TituloRelatorio.trimmed().isEmpty())
        l << centro(TituloRelatorio, colunas) << QString();
    l << QStringLiteral("NUMERO  TITULO  EMISSAO COO_DAV COO_CUP VL.TOTAL") << kLinhaSimples;
    int quantos = 0;
    if (DAVsEmitidos) {
        DAVsEmitidos->Ordenar();
        for (const auto& d : *DAVsEmitidos) {
            // The number takes 13 characters and a blank, which leaves colunas - 14 for the title.
            // On the second line the date, the two COO numbers and " R$ " take 10 + 1 + 6 + 1 + 6
            // + 4 = 28, which leaves colunas - 28 for the amount. With 48 columns the title gets
            // 34 and the amount 20.
            l << esquerda(d->Numero, 13) + " " + direita(d->Titulo, colunas - 14)
              << d->DtEmissao.toString(QStringLiteral("dd/MM/yyyy")) + " " + zeros6(d->COO_Dav) + " " +
                     zeros6(d->COO_Cupom) + " R$ " + esquerda(d->Valor.paraTextoBrasil(2), colunas - 28)
              << QString();
        }
        quantos = DAVsEmitidos->Count();
    }
    l << kLinhaSimples << QStringLiteral("%1 DAV listado(s)").arg(quantos);
    RelatorioGerencial(l, 1, IndiceRelatorio);
}

// The lines here are label and value without padding or cutting, so this report does not ask for
// the printer's columns.
void TVOZaECF::PafMF_RelIdentificacaoPafECF(TVOZaECFIdentificacaoPAF* IdentificacaoPaf, int IndiceRelatorio)
{
    if (!IdentificacaoPaf)
        throw EVOZaECFErro(QStringLiteral("IdentificacaoPaf não informado"));
    const TVOZaECFIdentificacaoPAF& id = *IdentificacaoPaf;
    QStringList l{QString()};
    if (IndiceRelatorio <= 0)
        l << kLinhaDupla << QStringLiteral("<ce>IDENTIFICACAO DO PAF-ECF</ce>") << kLinhaDupla << QString();
    l << kLinhaDupla << QStringLiteral("LAUDO NUMERO: <n>") + id.NumeroLaudo + QStringLiteral("</n>")
      << QStringLiteral("EMISSÃO DO LAUDO: <n>") + id.DataLaudo.toString(QStringLiteral("dd/MM/yyyy")) +
             QStringLiteral("</n>")
      << kLinhaDupla << QString();

    const TVOZaECFEmpresa& e = *id.Empresa();
    l << QStringLiteral("<n>EMPRESA DESENVOLVEDORA</n>") << kLinhaSimples << QStringLiteral("CNPJ........: ") + e.CNPJ()
      << QStringLiteral("Razao Social: ") + e.RazaoSocial << QStringLiteral("Endereco....: ") + e.Endereco
      << QStringLiteral("Cidade/UF...: ") + e.Cidade + "/" + e.Uf << QStringLiteral("CEP.........: ") + e.Cep
      << QStringLiteral("Telefone....: ") + e.Telefone << QStringLiteral("Contato.....: ") + e.Contato << QString();

    const TVOZaECFInfoPaf& p = *id.Paf();
    // The main executable's name is printed as the record holds it; the files listed further down
    // pass through nomeArquivo and lose their folder.
    l << QStringLiteral("<n>IDENTIFICACAO DO PAF-ECF</n>") << kLinhaSimples << QStringLiteral("Nome Comerc.: ") + p.Nome
      << QStringLiteral("Versao......: ") + p.Versao() << QStringLiteral("Princ. Exec.: ") + p.PrincipalExe()->Nome()
      << QStringLiteral("MD-5........: ") + p.PrincipalExe()->MD5() << QString();

    l << QStringLiteral("<n>OUTROS ARQUIVOS UTILIZADOS</n>") << kLinhaSimples;
    for (const auto& a : *id.OutrosArquivos())
        l << nomeArquivo(a->Nome()) << QStringLiteral("MD-5: ") + a->MD5() << QString();
    // Keeps a gap before the next heading even when the list above is empty.
    l << QString();

    l << QStringLiteral("<n>ARQ. LISTA AUTENTICADOS</n>") << kLinhaSimples
      << nomeArquivo(id.ArquivoListaAutenticados()->Nome())
      << QStringLiteral("MD-5: ") + id.ArquivoListaAutenticados()->MD5() << QString();
    l << QStringLiteral("<n>VERSAO ER-PAF-ECF</n>") << kLinhaSimples << QStringLiteral("ER-PAF-ECF..: ") + id.VersaoER
      << QString();
    l << QStringLiteral("<n>ECFS AUTORIZADOS</n>") << kLinhaSimples;
    // An empty list leaves the heading and its rule with nothing under them.
    for (const auto& a : *id.ECFsAutorizados())
        l << a->NumeroSerie;
    RelatorioGerencial(l, 1, IndiceRelatorio);
}

// This form knows only the name of the profile. As in the form below, the heading is printed
// whatever the report index, while the other reports leave theirs out when the index is 1 or more.
void TVOZaECF::PafMF_RelParametrosConfiguracao(const QString& APerfilRequisitos, int AIndiceRelatorio)
{
    RelatorioGerencial({kLinhaDupla, QStringLiteral("<ce>PARÂMETROS DE CONFIGURAÇÃO</ce>"), kLinhaDupla, QString(),
                        QStringLiteral("Perfil de Requisitos Configurado: ") + APerfilRequisitos},
                       1, AIndiceRelatorio);
}

void TVOZaECF::PafMF_RelParametrosConfiguracao(TVOZaECFInfoPaf* AInfoPafECF, int AIndiceRelatorio)
{
    if (!AInfoPafECF)
        throw EVOZaECFErro(QStringLiteral("Parâmetros de configuração do Paf-ECF não informados"));
    const TVOZaECFInfoPaf& p = *AInfoPafECF;
    const int colunas = Colunas();
    // Leaves 25 columns for the ": " and the value. With 48 columns a label has 23, exactly the
    // length of "Tipo de Desenvolvimento", which therefore gets no dots.
    const int largRotulo = colunas - 25;
    // With 48 columns an item's text has 45, and its switch fills the last three. On a narrower
    // printer the text is cut and the switch stays.
    const int largItem = colunas - 3;
    const QChar ponto = QLatin1Char('.');
    // The label is decoded before it is padded so that the width counts characters and not bytes:
    // "Versão" is 6 characters but 7 bytes in UTF-8, and gets 17 dots in a width of 23. The value
    // is not cut.
    const auto rotulo = [&](const char* r, const QString& v) {
        return direita(QString::fromUtf8(r), largRotulo, ponto) + QStringLiteral(": ") + v;
    };

    QStringList l{kLinhaDupla, QStringLiteral("<ce>PARÂMETROS DE CONFIGURAÇÃO</ce>"), kLinhaDupla, QString()};
    l << quebrarEmPalavras(QStringLiteral("Todas as parametrizações relacionadas neste relatório são de configuração "
                                          "inacessível ao usuário do PAF-ECF."),
                           colunas)
      << quebrarEmPalavras(QStringLiteral("A ativação ou não destes parâmetros é determinada pela unidade federada e "
                                          "somente pode ser feita pela intervenção da empresa desenvolvedora do "
                                          "PAF-ECF."),
                           colunas)
      << QString();

    l << QStringLiteral("<n>IDENTIFICAÇÃO E CARACTERISTICAS DO</n>") << QStringLiteral("<n>PROGRAMA APLICATIVO FISCAL</n>")
      << kLinhaSimples << rotulo("Nome Comercial", p.Nome) << rotulo("Versão", p.Versao())
      << rotulo("Ling. Programação", p.Linguagem) << rotulo("Sist. Operacional", p.SistemaOperacional)
      << rotulo("Banco de Dados.", p.BancoDados) << QString();

    // This table and the two after it are indexed directly by the enumeration values in the
    // record, so each must follow its enumeration's order and have a text for every value.
    static const char* const funcionamento[] = {"Stand-Alone", "Em Rede", "Parametrizável"};
    static const char* const desenvolvimento[] = {"Comercializável", "Exclusivo-Próprio", "Exclusivo-Terceirizado"};
    static const char* const integracao[] = {"Retaguarda", "Sistema PED", "Ambos", "Não Integrado"};
    l << QStringLiteral("<n>FUNCIONALIDADES</n>") << kLinhaSimples
      << rotulo("Tipo de Funcionamento", QString::fromUtf8(funcionamento[p.TipoFuncionamento]))
      << rotulo("Tipo de Desenvolvimento", QString::fromUtf8(desenvolvimento[p.TipoDesenvolvimento]))
      << rotulo("Integração com PAF-ECF", QString::fromUtf8(integracao[p.IntegracaoPAFECF])) << QString();

    // A heading with its rule, a plain line, or an item with its switch; some close their group.
    enum Tipo { Titulo, Linha, Item };
    // The report's body as data, in printing order. A description too long for one line is split
    // into Linha rows, and the Item row that ends it carries the switch. `chave` points into the
    // caller's record, so the table is built on each call: as a static it would keep pointing to
    // the record of the first one. An Item needs a non-null `chave`, since the loop reads through
    // it; the other kinds leave it null.
    const struct {
        Tipo tipo;
        const char* texto;
        const bool* chave;
        bool vazia;
    } linhas[] = {
        {Titulo, "<n>PARÂMETROS PARA NÃO CONCOMITÂNCIA</n>", nullptr, false},
        {Linha, "<n>Req IV</n>", nullptr, false},
        {Linha, "ITEM 2: Realiza registros de pré-venda", nullptr, false},
        {Item, "conforme definido no inciso II do art. 1º", &p.RealizaPreVenda, false},
        {Linha, "ITEM 3: Emitir DAV, impresso em equip. não", nullptr, false},
        {Item, "fiscal, conf. defin. no inciso III do art.1º", &p.RealizaDAVNaoFiscal, false},
        {Linha, "ITEM 4: Emite DAV, impresso no ECF, como", nullptr, false},
        {Linha, "Relat. Ger.,conforme defin. no inciso", nullptr, false},
        {Item, "III do art.1º", &p.RealizaDAVECF, false},
        {Linha, "ITEM 6: Registro de lançamento de mesa ou", nullptr, false},
        {Item, "conta de cliente", &p.RealizaLancamentoMesa, false},
        {Linha, "<n>Req VI</n>", nullptr, false},
        {Linha, "ITEM 2: imprime o DAV conforme o modelo", nullptr, false},
        {Item, "constante no Anexo II", &p.DAVConfAnexoII, true},
        {Titulo, "<n>OFICINA DE CONSERTO</n>", nullptr, false},
        {Linha, "<n>Req. XLI</n>", nullptr, false},
        {Item, "ITEM 1: Emite DAV-OS para serviços", &p.RealizaDAVOS, true},
        {Titulo, "<n>APLICAÇÕES ESPECIAIS</n>", nullptr, false},
        {Linha, "<n>Req. VII</n>", nullptr, false},
        {Linha, "ITEM 20: Tabela de Indice Técnico", nullptr, false},
        {Item, "de Producao", &p.IndiceTecnicoProd, false},
        {Linha, "<n>Req. XXXVII</n>", nullptr, false},
        {Item, "ITEM 1: Bar,Restaurante e Similares", &p.BarSimilarECFRestaurante, false},
        {Linha, "<n>Req. XXXVIII-A</n>", nullptr, false},
        {Item, "ITEM 1: Bar,Restaurante e Similar c/ balança", &p.BarSimilarBalanca, false},
        {Linha, "<n>Req. XXXIX</n>", nullptr, false},
        {Linha, "ITEM 1: Usa impressora não fiscal no ambiente", nullptr, false},
        {Item, "ambiente de produção", &p.UsaImpressoraNaoFiscal, false},
        {Linha, "<n>Req. XL</n>", nullptr, false},
        {Linha, "ITENS 1 e 2: Imprime DAV descriminando a", nullptr, false},
        {Item, "fórmula manipulada", &p.DAVDiscrFormula, true},
        {Titulo, "<n>REVENDA COMBUSTÍVEL</n>", nullptr, false},
        {Linha, "<n>Req. XXXII</n>", nullptr, false},
        {Linha, "ITEM 1: Acumula por dia, o volume de cada", nullptr, false},
        {Item, "combustível", &p.AcumulaVolumeDiario, false},
        {Linha, "ITEM 2: Armazena os encerrantes inicial", nullptr, false},
        {Item, "e final a cada abastecimento", &p.ArmazenaEncerranteIniFinal, false},
        {Linha, "<n>REQ XXXIII</n>", nullptr, false},
        {Linha, "ITENS 1 e 2: Emite controle de encerrantes", nullptr, false},
        {Item, "após a Redução Z e Leitura X", &p.EmiteContrEncerrAposREDZLEIX, false},
        {Linha, "<n>REQ XXXV</n>", nullptr, false},
        {Item, "ITEM 1: PAF integrado com bombas", &p.IntegradoComBombas, false},
        {Linha, "ITEM 3: Cria um abastecimento em caso de", nullptr, false},
        {Item, "divergência de encerrantes", &p.CriaAbastDivergEncerrante, false},
        {Linha, "<n>Requisito XXXVI-A</n>", nullptr, false},
        {Linha, "ITEM 1: impede registro venda com valor", nullptr, false},
        {Item, "zerado ou negativo", &p.ImpedeVendaVlrZero, false},
        {Linha, "<n>REQ XXXVI-B</n>", nullptr, false},
        {Linha, "ITENS 1, 2, 3 e 4: possui cadastro da(s)", nullptr, false},
        {Item, "placa(s) da(s) bomba(s)", &p.CadastroPlacaBomba, true},
        {Titulo, "<n>CRITÉRIOS POR UNIDADE FEDERADA</n>", nullptr, false},
        {Linha, "<n>Req. XVII</n>", nullptr, false},
        {Linha, "ITEM 1 alinea b: emissão de documento", nullptr, false},
        {Item, "fiscal por PED", &p.EmitePED, false},
        {Linha, "<n>REQ XVIII</n>", nullptr, false},
        {Linha, "ITEM 1 - Tela de Consulta de Produtos", nullptr, false},
        {Item, "Alinea a: Totalização dos valores da lista", &p.TotalizaValoresLista, false},
        {Item, "Alinea b: Transf. das info em Pré-venda", &p.TransfPreVenda, false},
        {Item, "Alinea c: Transf. das info em DAV", &p.TransfDAV, false},
        {Linha, "<n>REQ. XXII</n>", nullptr, false},
        {Item, "ITEM 7 Alinea b: Recompõe valor GT", &p.RecompoeGT, false},
        {Item, "ITEM 8 Recompõe Número Série", &p.RecompoeNumSerie, false},
        {Linha, "<n>Req. VIII-A</n>", nullptr, false},
        {Item, "ITEM 2 : MINAS LEGAL", &p.MinasLegal, false},
        {Item, "ITEM 2A: CUPOM MANIA", &p.CupomMania, false},
        {Item, "ITEM 2B: NOTA LEGAL", &p.NotaLegalDF, false},
        {Item, "ITEM 2C: PARAIBA LEGAL", &p.ParaibaLegal, false},
        {Linha, "<n>REQUISITO XIV</n>", nullptr, false},
        {Item, "ITEM 4: TROCO EM CARTÃO", &p.TrocoEmCartao, true},
    };
    for (const auto& r : linhas) {
        // The texts have accents and "º", so they are decoded first, for the dots to be counted in
        // characters.
        const QString texto = QString::fromUtf8(r.texto);
        // With 48 columns, "conta de cliente" (16 characters) gets 29 dots and then ": S" or ":
        // N", 48 in all. Titles and plain lines go out without padding or cutting, which also
        // keeps their closing tags whole.
        if (r.tipo == Item)
            l << direita(texto, largItem, ponto) + flag(*r.chave);
        else
            l << texto;
        if (r.tipo == Titulo)
            l << kLinhaSimples;
        // `vazia` marks the last row of a group, so a row added at the end of a group has to take
        // the mark over from the one before it.
        if (r.vazia)
            l << QString();
    }
    RelatorioGerencial(l, 1, AIndiceRelatorio);
}
