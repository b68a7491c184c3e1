/*
 * Builds the printable text of a non-fiscal sale receipt, 42 or 48 columns wide, and turns such
 * text into a plain preview. MontarCupomNaoFiscal checks its input and hands it to a Montagem,
 * whose sections append lines, with printer tags among them, to one list that is joined at the
 * end. The sections read rows through the TConjuntoDados cursor interface, served by a query, a
 * table in memory or a detail filtered by its master. Loops move those shared cursors, so the sale
 * row is copied into a Registro before the first section runs, and the sections must run in the
 * order montar gives them.
 */
#include "CupomNaoFiscal.h"

#include "Utilitarios.h"

#include <Abortar.h>
#include <Formatos.h>
#include <VOZaTagProcessor.h>
#include <Sql.h>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <memory>

using plat::Decimal;

// ---- Datasets -------------------------------------------------------------------------------------

bool TConjuntoDados::temLinhas()
{
    // Moves the cursor as a side effect: when this returns true the dataset stands on its first
    // row. blocoCliente counts on that and reads the customer's fields right after the test.
    primeiro();
    return !fim();
}

void TConjuntoConsulta::primeiro()
{
    m_q.primeiro();
}

void TConjuntoConsulta::proximo()
{
    m_q.proximo();
}

bool TConjuntoConsulta::fim() const
{
    return m_q.fim();
}

QVariant TConjuntoConsulta::valor(const QString& campo) const
{
    return m_q.valor(campo);
}

QStringList TConjuntoConsulta::campos() const
{
    QStringList r;
    // Registro walks this list to copy a row, so a column left out here could not be read from the
    // copy.
    for (int i = 0; i < m_q.campos(); ++i)
        r.append(m_q.nomeCampo(i));
    return r;
}

// Keeps every stored row exactly as wide as m_campos: extra values are dropped and missing ones
// become null. With three fields, a row of two values gets a null third, and valor can index the
// row by column position without a bounds check.
void TConjuntoMemoria::adicionar(const QVariantList& valores)
{
    QVariantList linha = valores.mid(0, m_campos.size());
    while (linha.size() < m_campos.size())
        linha.append(QVariant());
    m_linhas.append(linha);
}

// Stops at the end position, so further calls there change nothing.
void TConjuntoMemoria::proximo()
{
    if (!fim())
        ++m_linha;
}

// The name is matched before the position is looked at: an unknown field throws even past the last
// row, while a known field there reads as null.
QVariant TConjuntoMemoria::valor(const QString& campo) const
{
    for (qsizetype i = 0; i < m_campos.size(); ++i)
        if (m_campos.at(i).compare(campo, Qt::CaseInsensitive) == 0)
            return fim() ? QVariant() : m_linhas.at(m_linha).at(i);
    throw plat::Erro(QStringLiteral("Campo \"%1\" não encontrado.").arg(campo));
}

TConjuntoDetalhe::TConjuntoDetalhe(TConjuntoDados& detalhe, TConjuntoDados& mestre, const QStringList& camposDetalhe,
                                   const QStringList& camposMestre)
    : m_detalhe(detalhe), m_mestre(mestre), m_camposDetalhe(camposDetalhe), m_camposMestre(camposMestre)
{
    // The two lists are paired by position. Lists of different sizes would make pularOutros index
    // past the end of m_chave, and with no pair at all every detail row would pass the filter.
    if (camposDetalhe.size() != camposMestre.size() || camposDetalhe.isEmpty())
        throw plat::Erro(QStringLiteral("Ligação de detalhe inválida."));
}

namespace {

// Compares as numbers when both sides convert to Decimal, so that a key held as an integer in one
// dataset and as a decimal in the other still links. Otherwise the two are compared as text.
bool mesmoValor(const QVariant& a, const QVariant& b)
{
    const bool nuloA = !a.isValid() || a.isNull();
    const bool nuloB = !b.isValid() || b.isNull();
    if (nuloA || nuloB)
        return false;  // a null key links nothing
    bool okA = false, okB = false;
    const Decimal da = Decimal::deVariant(a, &okA);
    const Decimal db = Decimal::deVariant(b, &okB);
    if (okA && okB)
        return da == db;
    return plat::VariantTexto(a) == plat::VariantTexto(b);
}

}  // namespace

// The master's key is taken here and kept until the next call, so moving the master has no effect
// on the detail until primeiro runs again. A master past its end gives null keys, which match
// nothing, and the detail then looks empty.
void TConjuntoDetalhe::primeiro()
{
    m_chave.clear();
    for (const QString& c : m_camposMestre)
        m_chave.append(m_mestre.fim() ? QVariant() : m_mestre.valor(c));
    m_detalhe.primeiro();
    pularOutros();
}

// Steps off the current row before filtering; without that step pularOutros would stop at once on
// the row already shown.
void TConjuntoDetalhe::proximo()
{
    if (m_detalhe.fim())
        return;
    m_detalhe.proximo();
    pularOutros();
}

// Goes forward from the current row, that one included, to the first whose key fields all match
// m_chave, or to the end of the detail. Needs m_chave filled by primeiro. The scan is linear and
// assumes no order in the detail rows.
void TConjuntoDetalhe::pularOutros()
{
    for (; !m_detalhe.fim(); m_detalhe.proximo()) {
        bool igual = true;
        for (qsizetype i = 0; i < m_camposDetalhe.size() && igual; ++i)
            igual = mesmoValor(m_detalhe.valor(m_camposDetalhe.at(i)), m_chave.at(i));
        if (igual)
            return;
    }
}

// ---- The receipt --------------------------------------------------------------------------------

namespace {

const QString kCRLF = QStringLiteral("\r\n");
// The full-width rule, written as a tag; TextoVisualizacaoCupom draws it as a row of dashes.
const QString kLinha = QStringLiteral("</linha_simples>");

// Every text of the sale, its registers and the settings prints as written (laid out first).
QString Livre(const QString& texto)
{
    // Alignment and wrapping come before this call, on the bare text, so that column counts are
    // those of the characters to be printed. The receipt's own tags are added outside it, or they
    // would print as text.
    return TextoLivreLinhas(texto);
}

// Fixed-width cells, left (esq) and right (dir); the variants with Pontos fill with dots instead
// of the default. The widths passed by the sections are chosen to add up to the 42 or 48 columns
// of the line.
QString esq(const QString& t, int n) { return AlinharTexto(t, QStringLiteral("E"), n); }
QString dir(const QString& t, int n) { return AlinharTexto(t, QStringLiteral("D"), n); }
QString esqPontos(const QString& t, int n) { return AlinharTexto(t, QStringLiteral("E"), n, QStringLiteral(".")); }
QString dirPontos(const QString& t, int n) { return AlinharTexto(t, QStringLiteral("D"), n, QStringLiteral(".")); }

bool nulo(const QVariant& v) { return !v.isValid() || v.isNull(); }

Decimal decimal(const QVariant& v) { return plat::VariantDecimal(v); }
QString dinheiro(const Decimal& d) { return plat::DinheiroTextoSemMilhar(d); }
QString quantidade(const Decimal& d) { return d.paraTextoBrasil(3, false); }

// Counts (items, people) as whole numbers; a fractional count keeps three decimals.
QString contagem(const QVariant& v)
{
    // A null count prints as nothing, not as 0.
    if (nulo(v))
        return QString();
    const Decimal d = decimal(v);
    // Equal to its own integer part means there is no fraction: 3.00 prints as 3, while 2.5 goes
    // on to quantidade.
    if (d == Decimal(d.parteInteira()))
        return QString::number(d.parteInteira());
    return quantidade(d);
}

// A field as the receipt writes it: moments as "dd/MM/yyyy HH:mm", dates as "dd/MM/yyyy".
QString texto(const QVariant& v)
{
    if (nulo(v))
        return QString();
    // Floating-point fields go through contagem, so a whole number stored as a double prints
    // without decimals. Money must therefore be formatted with dinheiro and not with this
    // function.
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Double:
    case QMetaType::Float:
        return contagem(v);
    default:
        break;
    }
    // Decimal is not a built-in Qt type and its id is no compile-time constant, so it cannot be a
    // case of the switch above.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return contagem(v);
    return plat::VariantTexto(v);
}

// Drops the time of a date-time, which texto would print; used for the due dates, whose column has
// room for the day alone.
QString data(const QVariant& v)
{
    if (nulo(v))
        return QString();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    return texto(v);
}

// The current row of a dataset copied once, so that summing over its rows later does not change
// what the receipt prints of it. Fields are looked up only when used: a layout that never reads a
// field does not need the caller to supply it.
class Registro {
public:
    // Copies every field of the row the dataset stands on, so the cursor must be placed before
    // this is built. Names are kept in lower case and the lookup lowers its argument too, which
    // makes the match case-insensitive.
    explicit Registro(TConjuntoDados& ds)
    {
        for (const QString& c : ds.campos())
            m_valores.insert(c.toLower(), ds.valor(c));
    }
    QVariant operator[](const QString& campo) const
    {
        const auto it = m_valores.constFind(campo.toLower());
        // A field that is present but null is returned as it is; the exception is for a name the
        // dataset does not have.
        if (it == m_valores.cend())
            throw plat::Erro(QStringLiteral("Campo \"%1\" não encontrado.").arg(campo));
        return *it;
    }
    QString t(const QString& campo) const { return texto((*this)[campo]); }
    Decimal d(const QString& campo) const { return decimal((*this)[campo]); }

private:
    QHash<QString, QVariant> m_valores;
};

// Assembles one receipt and is used once: lines and sums are added to and not reset between runs,
// so a second montar on the same object would repeat the text and double the wide totals. It keeps
// a reference to the TCupomNaoFiscal, which has to outlive it.
class Montagem {
public:
    explicit Montagem(const TCupomNaoFiscal& c) : c(c), estreito(c.colunas == 42) {}

    QString montar();

private:
    void add(const QString& linha) { linhas.append(linha); }
    QString campo(TConjuntoDados& ds, const char* nome) const { return texto(ds.valor(QString::fromLatin1(nome))); }
    // The text goes into the list as one entry holding several printed lines. It ends on a tag
    // with no line break, so what empresa appends, the company's name, starts on that same last
    // line. The parameter exists because the delivery header of the narrow layout prints an
    // accented É.
    QString banner(const QString& naoE) const
    {
        return QStringLiteral("</zera>\r\n</ce><n>*** CUPOM PARA SIMPLES CONFERENCIA ***\r\n</ce>*** NAO ") + naoE
               + QStringLiteral(" DOCUMENTO FISCAL *** </n>\r\n</ae>");
    }
    QString linhaItem(const QString& descricao, int largura, const QString& qtd, const QString& vlr,
                      const QString& total) const;
    // The description comes as a function because it is read again for every row, after the cursor
    // has moved; a plain string would repeat the first option's text.
    void opcionais(TConjuntoDados& ds, const std::function<QString()>& descricao, int largura);

    void cabecalho();
    // The banner with the company's name, address and telephone under it.
    void empresa(const QString& naoE);
    void blocoVenda();
    void blocoCliente();
    void cabecalhoColunas();
    void itens();
    void itensFracionados();
    void totais();
    void pagamentos();
    void fechamento();

    const TCupomNaoFiscal& c;
    // True for 42 columns; otherwise the layout is the 48-column one, since MontarCupomNaoFiscal
    // lets no other width through.
    const bool estreito;
    QStringList linhas;
    // tipo_venda in upper case. M and C print as a table's bill, D as a delivery, P with its own
    // sale block, and whatever else as a plain order.
    QString tipo;
    // Filled for the wide layout alone; the narrow one prints usu_002 of the copied row.
    QString garcons;
    // The wide layout's sums over dsVenda (or the current row with finaliza).
    Decimal somaTotal, somaTaxa, somaItens, somaPessoa;
    // A pointer because the copy can be made only once montar has placed the cursor. The sections
    // dereference it without a test.
    std::unique_ptr<Registro> venda;
    // Set by totais for types M and C and left empty for the others; an empty one is not printed.
    QString linhaCouvert, linhaPessoas, linhaPorPessoa;
};

QString Montagem::montar()
{
    // A cursor already on a row is respected, as the caller may have chosen the row to print; it
    // is rewound only when it stands past the end.
    TConjuntoDados& dsVenda = *c.dsVenda;
    if (dsVenda.fim())
        dsVenda.primeiro();
    // Must come before the loops over dsVenda below and in totais, which leave the cursor on
    // another row or at the end.
    venda = std::make_unique<Registro>(dsVenda);
    tipo = venda->t(QStringLiteral("tipo_venda")).toUpper();

    cabecalho();

    // The wide layout sums the rows of a bill made of one row per waiter.
    if (!estreito) {
        // With finaliza the chosen row stands for the whole sale, so neither the names nor the
        // wide sums look at the other rows.
        if (c.finaliza) {
            garcons = venda->t(QStringLiteral("usu_002"));
        } else {
            QStringList nomes;
            int n = 0;
            // At most five names are taken, joined as "A|B|C". A bill of seven rows shows the
            // first five, though totais still sums all seven.
            for (dsVenda.primeiro(); !dsVenda.fim() && n < 5; dsVenda.proximo(), ++n)
                nomes.append(campo(dsVenda, "usu_002"));
            garcons = nomes.join(QLatin1Char('|'));
        }
    }

    // blocoCliente has to follow blocoVenda because, for a delivery with a customer row, it throws
    // away all the lines added so far and starts the receipt again.
    blocoVenda();
    blocoCliente();
    cabecalhoColunas();
    itens();
    itensFracionados();
    totais();
    pagamentos();
    fechamento();
    // join puts breaks only between lines, so the last one gets its own here.
    return linhas.join(kCRLF) + kCRLF;
}

void Montagem::cabecalho()
{
    if (!c.suprimir_cabecalho_rodape_cupom)
        empresa(QStringLiteral("E"));
}

void Montagem::empresa(const QString& naoE)
{
    add(banner(naoE) + Livre(c.empresa.fantasia));
    // Street and number fill the line: 34 + 8 = 42 columns on the narrow layout, 40 + 8 = 48 on
    // the wide.
    add(Livre(esq(c.empresa.endereco, estreito ? 34 : 40) + esq(c.empresa.numero, 8)));
    add(Livre(esq(c.empresa.bairro, estreito ? 40 : 48)));
    add(QStringLiteral("FONE: ") + Livre(esq(c.empresa.telefone, 40)));
    add(kLinha);
}

// Types M and C go to the lower half, and the others return from the first branch. What is printed
// here for type D stays on the receipt only when there is no customer row, since blocoCliente
// otherwise clears it.
void Montagem::blocoVenda()
{
    const Registro& v = *venda;
    const QString operador = QStringLiteral("Operador: ") + Livre(c.operador);
    if (tipo != QLatin1String("M") && tipo != QLatin1String("C")) {
        if (tipo != QLatin1String("D") && tipo != QLatin1String("P")) {
            add(QStringLiteral("Pedido: ") + v.t(QStringLiteral("nro_venda")));
            if (!estreito)
                add(QStringLiteral("Data: ") + v.t(QStringLiteral("data_abertura")));
            add(operador);
            add(kLinha);
        } else if (tipo == QLatin1String("P")) {
            add(QStringLiteral("Pedido:") + v.t(QStringLiteral("nro_venda")));
            add(QStringLiteral("Data: ") + v.t(QStringLiteral("data_abertura")));
            add(operador);
            // The two layouts take the seller from different fields, and only the one chosen is
            // looked up, so the caller need not supply the other.
            add(QStringLiteral("Vendedor: ") + Livre(v.t(estreito ? QStringLiteral("nome_vendedor") : QStringLiteral("usu_002"))));
            add(kLinha);
        } else if (!c.suprimir_cabecalho_rodape_cupom) {
            // With the header left out, a delivery prints nothing from this block.
            add(QStringLiteral("Pedido: ") + v.t(QStringLiteral("nro_venda")));
            add(QStringLiteral("Data: ") + v.t(QStringLiteral("data_abertura")));
            if (!estreito) {
                add(operador);
                add(kLinha);
            }
        }
        return;
    }
    add(QStringLiteral("<n>") + Livre(v.t(QStringLiteral("descricao_mesa"))) + QStringLiteral("</n>"));
    if (estreito) {
        add(QStringLiteral("Abertura: ") + v.t(QStringLiteral("data_abertura")));
        add(QStringLiteral("Vendedor: ") + Livre(v.t(QStringLiteral("usu_002"))));
    } else if (c.Pre_Fechamento) {
        add(QStringLiteral("Cliente:    "));
        add(QStringLiteral("Abertura:   ") + v.t(QStringLiteral("data_abertura")));
        add(QStringLiteral("Vendedor:   ") + Livre(garcons));
        add(kLinha);
    } else {
        add(QStringLiteral("Abertura: ") + v.t(QStringLiteral("data_abertura")));
        add(QStringLiteral("Pedido: ") + v.t(QStringLiteral("nro_venda")));
        add(operador);
        add(QStringLiteral("Vendedor:   ") + Livre(garcons));
        add(kLinha);
    }
}

// Prints nothing without a customer row. Other sale types get the customer's data added below the
// sale block; type D replaces everything above with its own header.
void Montagem::blocoCliente()
{
    if (!c.dsDadosCliente || !c.dsDadosCliente->temLinhas())
        return;
    TConjuntoDados& cli = *c.dsDadosCliente;
    const Registro& v = *venda;
    if (tipo != QLatin1String("D")) {
        // On the narrow layout a sale to the customer named "(GERAL)" prints no customer block.
        // The wide layout does not make this test and so never reads nome_cliente here.
        if (estreito && v.t(QStringLiteral("nome_cliente")) == QLatin1String("(GERAL)"))
            return;
        add(QStringLiteral("Cliente:  ") + Livre(campo(cli, "nome")));
        add(QStringLiteral("Endereço: ") + Livre(campo(cli, "endereco")));
        add(QStringLiteral("Bairro:   ") + Livre(campo(cli, "bairro")));
        add(QStringLiteral("Cidade:   ") + Livre(campo(cli, "cidade_desc")));
        add(QStringLiteral("Telefone: ") + Livre(campo(cli, "telefone1")));
        add(QStringLiteral("CPF:      ") + Livre(campo(cli, "cpf")));
        add(kLinha);
        return;
    }

    // Delivery: the order's address block takes the place of the sale block, under the company's
    // header like every receipt (the banner alone when the header is left out); the item columns'
    // header follows it once, as on every receipt.
    QString retirada;
    // Stays empty when b_taxa_entrega is set, and also on a wide receipt with finaliza. The text
    // is used twice, on a line of its own, which is then blank, and in front of the notes.
    if (!plat::VariantLogico(v[QStringLiteral("b_taxa_entrega")]) && (estreito || !c.finaliza))
        retirada = QStringLiteral("RETIRADA NO BALCÃO");
    const QString telefones = Livre(esq(campo(cli, "telefone1"), 14) + QStringLiteral(" | ") + esq(campo(cli, "telefone2"), 14)
                                    + QStringLiteral(" | ") + campo(cli, "celular1"));
    // Discards the header and sale block already added by cabecalho and blocoVenda, which is why
    // the banner or the whole company header is added again just below.
    linhas.clear();
    const QString naoE = estreito ? QStringLiteral("É") : QStringLiteral("E");
    if (c.suprimir_cabecalho_rodape_cupom)
        add(banner(naoE));
    else
        empresa(naoE);
    if (estreito) {
        add(retirada);
        add(kLinha);
        add(QStringLiteral("<n>CLIENTE: </n>") + Livre(v.t(QStringLiteral("nome_cliente"))));
        add(QStringLiteral("<n>END.: </n>") + Livre(v.t(QStringLiteral("endereco"))));
        add(QStringLiteral("<n>PEDIDO: </n>") + v.t(QStringLiteral("nro_venda")));
        add(QStringLiteral("<n>NRO.: </n>") + Livre(esq(campo(cli, "endereco_numero"), 10)) + QStringLiteral("<n>COMPL.: </n>")
            + Livre(esq(campo(cli, "endereco_complemento"), 10)));
        add(QStringLiteral("<n>BAIRRO: </n>") + Livre(esq(campo(cli, "bairro"), 38)));
        add(QStringLiteral("<n>CIDADE: </n>") + Livre(esq(campo(cli, "cidade_desc"), 38)));
        add(QStringLiteral("<n>PONTO DE REFERÊNCIA: </n>") + Livre(campo(cli, "endereco_referencia")));
        add(QStringLiteral("<n>TELEFONES.: </n>"));
        add(telefones);
        // The <n> opened on this line is closed by the next entry, so the two have to stay
        // together.
        add(QStringLiteral("<n>OBS.: ") + retirada + Livre(v.t(QStringLiteral("observacoes"))));
        add(QStringLiteral("</n></linha_simples>"));
    } else {
        add(retirada);
        add(kLinha);
        add(QStringLiteral("<n>PEDIDO: </n>") + v.t(QStringLiteral("nro_venda")));
        add(QStringLiteral("<n>DATA: </n>") + v.t(QStringLiteral("data_abertura")));
        add(QStringLiteral("<n>CLIENTE: </n>") + Livre(v.t(QStringLiteral("nome_cliente"))));
        add(QStringLiteral("<n>END.: </n>") + Livre(v.t(QStringLiteral("endereco"))));
        add(QStringLiteral("<n>NRO.: </n>") + Livre(esq(campo(cli, "endereco_numero"), 10)) + QStringLiteral("<n>COMPL.:</n>")
            + Livre(esq(campo(cli, "endereco_complemento"), 63)));
        add(QStringLiteral("<n>BAIRRO: </n>") + Livre(esq(campo(cli, "bairro"), 40)));
        add(QStringLiteral("<n>CIDADE: </n>") + Livre(esq(campo(cli, "cidade_desc"), 40)));
        add(QStringLiteral("<n>PONTO DE REFERÊNCIA: </n>") + Livre(campo(cli, "endereco_referencia")));
        add(QStringLiteral("<n>TELEFONES.: </n>"));
        add(telefones);
        add(QStringLiteral("<n>OBS.: ") + retirada + Livre(v.t(QStringLiteral("observacoes"))));
        // Closes the <n> of the notes line and carries the rule as well, so no kLinha is added
        // after it.
        add(QStringLiteral("</n></linha_simples>"));
    }
}

// The position of the quantity depends on variacao_relatorio and has to agree with the order in
// which linhaItem places its cells.
void Montagem::cabecalhoColunas()
{
    if (c.variacao_relatorio == 1)
        add(estreito ? QStringLiteral("Descricao do item   Valor   Qtde.  Total")
                     : QStringLiteral("Descricao do item          Valor  Qtde.    Total"));
    else
        add(estreito ? QStringLiteral("Qtde.  Descricao do item   Valor   Total")
                     : QStringLiteral("Qtde.  Descricao do item          Valor    Total"));
    add(kLinha);
}

// Quantity takes 7 columns and the two amounts 9 each; largura is what remains for the
// description: 17 + 7 + 9 + 9 = 42 narrow, 23 + 7 + 9 + 9 = 48 wide. Changing one of these widths
// means changing largura in itens and itensFracionados, and the titles in cabecalhoColunas.
QString Montagem::linhaItem(const QString& descricao, int largura, const QString& qtd, const QString& vlr,
                            const QString& total) const
{
    if (c.variacao_relatorio == 1)
        return Livre(QuebrarTextoColunas(descricao, largura, QString(), false, dir(vlr, 9) + dir(qtd, 7) + dir(total, 9)));
    return Livre(QuebrarTextoColunas(descricao, largura, esq(qtd, 7), false, dir(vlr, 9) + dir(total, 9)));
}

// Rewinds the dataset itself. When ds is a TConjuntoDetalhe, this rewind is what makes it take up
// the key of the item now being printed.
void Montagem::opcionais(TConjuntoDados& ds, const std::function<QString()>& descricao, int largura)
{
    for (ds.primeiro(); !ds.fim(); ds.proximo())
        add(QStringLiteral("<n>") + Livre(QuebrarTextoColunas(descricao(), largura, QStringLiteral("    "), false, QString()))
            + QStringLiteral("</n>"));
}

void Montagem::itens()
{
    TConjuntoDados& ds = *c.dsVendaItem;
    const int largura = estreito ? 17 : 23;
    for (ds.primeiro(); !ds.fim(); ds.proximo()) {
        QString descricao = campo(ds, "descricao_item");
        // The wide layout puts the material's code before the name, as in "12-Name"; the code
        // counts within the description's columns.
        if (!estreito)
            descricao = campo(ds, "id_material1") + QLatin1Char('-') + descricao;
        add(linhaItem(descricao, largura, quantidade(decimal(ds.valor(QStringLiteral("qtdevenda")))),
                      dinheiro(decimal(ds.valor(QStringLiteral("vlrvenda")))),
                      dinheiro(decimal(ds.valor(QStringLiteral("valor_total"))))));
        // The options dataset may be absent. When present it has to be linked to the item's row,
        // because every row it yields is printed under the current item.
        if (!c.dsVendaItemOpcional)
            continue;
        TConjuntoDados& op = *c.dsVendaItemOpcional;
        if (estreito) {
            opcionais(op, [&] { return campo(op, "descricao"); }, 40);
        } else {
            // Read once, ahead of the loop over the options: it belongs to the item, whose row
            // does not change meanwhile. On this layout the four leading spaces and the 44 columns
            // fill the 48.
            const QString codigo = campo(ds, "id_material1");
            opcionais(op, [&] { return codigo + QLatin1Char('-') + campo(op, "descricao"); }, 44);
        }
    }
}

void Montagem::itensFracionados()
{
    if (!c.dsVendaItemFracionadoRep || !c.dsVendaItemFracionadoRep->temLinhas())
        return;
    TConjuntoDados& ds = *c.dsVendaItemFracionadoRep;
    const int largura = estreito ? 17 : 23;
    add(kLinha);
    // Groups are told apart by a change of value, so rows of one group must come together. Since
    // the start value is "0", a first group numbered 0 gets no title: rows 0, 0, 1, 1 print two
    // items, a rule, one title and two more items.
    QString grupo = QStringLiteral("0");
    ds.primeiro();
    while (!ds.fim()) {
        const QString atual = campo(ds, "item_fracionado");
        if (atual != grupo) {
            add(estreito ? QStringLiteral("</ce><n>------------- Item Fracionado ------------</n></ae>")
                         : QStringLiteral("</ce><n>---------------- Item Fracionado ---------------</n></ae>"));
            grupo = atual;
        }
        // qtd_fracao goes through texto, not quantidade, so a whole number prints without decimals
        // and a text value as it stands.
        add(linhaItem(campo(ds, "descricao_item"), largura, campo(ds, "qtd_fracao"),
                      dinheiro(decimal(ds.valor(QStringLiteral("vlrvenda")))),
                      dinheiro(decimal(ds.valor(QStringLiteral("valor_total"))))));
        if (c.dsVendaItemFracionadoOpcional) {
            TConjuntoDados& op = *c.dsVendaItemFracionadoOpcional;
            opcionais(op, [&] { return campo(op, "descricao"); }, 44);
        }
        // The cursor moves only after the options are printed, since they may be linked to this
        // row. It then looks ahead to the next row to decide on a rule between groups; after the
        // last group none is added, as totais starts with its own.
        ds.proximo();
        if (!ds.fim() && campo(ds, "item_fracionado") != grupo)
            add(kLinha);
    }
}

// Works out all the figures first and prints afterwards. The narrow layout uses the nTotal family
// of locals and the wide one the soma fields; both take the current row with finaliza and the sum
// of all rows without it. Discounts, cover and people come from the copied row in either case.
void Montagem::totais()
{
    const Registro& v = *venda;
    TConjuntoDados& dsVenda = *c.dsVenda;
    const bool mesa = tipo == QLatin1String("M") || tipo == QLatin1String("C");
    const bool delivery = tipo == QLatin1String("D");
    // Width of the dotted labels: with the colon and a 9-column amount, 32 + 1 + 9 = 42 and 38 + 1
    // + 9 = 48.
    const int rotulo = estreito ? 32 : 38;

    QString acrescimo;
    if (mesa)
        acrescimo = QStringLiteral("Taxa de servico (+)");
    else if (delivery)
        acrescimo = QStringLiteral("Taxa de Entrega (+)");
    else
        acrescimo = estreito ? QStringLiteral("Acréscimos (+)") : QStringLiteral("Acrescimos (+)");

    const Decimal couvert = v.d(QStringLiteral("total_couvert"));
    // A bill's rows have their total and value per person without the cover, and the wide layout adds
    // it; a closing's record has it in them already.
    const Decimal couvertFora = c.couvert_no_total ? Decimal() : couvert;
    // The cover goes wholly to one side. For a cover of 10, couvertFora is 10 and couvertDentro 0
    // when the total lacks it; with couvert_no_total the two change places. Adding the first and
    // subtracting the second therefore suits both kinds of record.
    const Decimal couvertDentro = couvert - couvertFora;
    // The narrow layout reads the current row, or the sums of a bill made of one row per waiter.
    Decimal nTotalItens = v.d(QStringLiteral("total_itens"));
    Decimal nTotal = v.d(QStringLiteral("valor_total_venda"));
    Decimal nTaxa = v.d(QStringLiteral("valor_tx"));
    // Kept as a variant so that a null count prints as nothing instead of 0.
    QVariant nItens = v[QStringLiteral("nro_itens")];
    if (estreito && !c.finaliza) {
        // Back to zero before summing, because these hold the values of the copied row, which the
        // loop may meet again.
        nTotalItens = nTotal = nTaxa = Decimal();
        Decimal itens;
        for (dsVenda.primeiro(); !dsVenda.fim(); dsVenda.proximo()) {
            nTotalItens += decimal(dsVenda.valor(QStringLiteral("total_itens")));
            nTotal += decimal(dsVenda.valor(QStringLiteral("valor_total_venda")));
            nTaxa += decimal(dsVenda.valor(QStringLiteral("valor_tx")));
            itens += decimal(dsVenda.valor(QStringLiteral("nro_itens")));
        }
        nItens = QVariant::fromValue(itens);
    }
    if (!estreito) {
        if (c.finaliza) {
            somaTotal = v.d(QStringLiteral("valor_total_venda"));
            somaTaxa = v.d(QStringLiteral("valor_tx"));
            somaItens = v.d(QStringLiteral("nro_itens"));
            // valor_pessoa is read just for types M and C, so other sales need not have the field.
            if (mesa)
                somaPessoa = v.d(QStringLiteral("valor_pessoa"));
        } else {
            for (dsVenda.primeiro(); !dsVenda.fim(); dsVenda.proximo()) {
                somaTotal += decimal(dsVenda.valor(QStringLiteral("valor_total_venda")));
                somaTaxa += decimal(dsVenda.valor(QStringLiteral("valor_tx")));
                somaItens += decimal(dsVenda.valor(QStringLiteral("nro_itens")));
                if (mesa)
                    somaPessoa += decimal(dsVenda.valor(QStringLiteral("valor_pessoa")));
            }
        }
    }

    if (mesa) {
        linhaCouvert = Livre(esqPontos(c.mensagem_couvert, rotulo)) + QLatin1Char(':') + dir(dinheiro(couvert), 9);
        linhaPessoas = QStringLiteral("Qtde. de pessoas: ") + contagem(v[QStringLiteral("nro_pessoas")]);
        Decimal porPessoa;
        if (estreito) {
            const Decimal pessoas = v.d(QStringLiteral("nro_pessoas"));
            // Fewer than one person counts as one, which also keeps the divisor from being zero:
            // 100.00 for 3 people gives 33.33, and for 0 people 100.00.
            porPessoa = nTotal.dividido(pessoas < Decimal(1) ? Decimal(1) : pessoas, 2);
        } else {
            porPessoa = couvertFora + somaPessoa;
        }
        linhaPorPessoa = QStringLiteral("Total por pessoa: ") + QStringLiteral("R$") + dinheiro(porPessoa);
    }

    add(kLinha);
    // The narrow layout prints total_itens. The wide one works back from the sale's total: with
    // 115 holding a cover of 10 and a fee of 5 the subtotal is 115 - 10 - 5 = 100, and with 105
    // lacking the cover it is 105 - 0 - 5 = 100.
    if (estreito)
        add(QStringLiteral("Sub total.....................:") + dir(dinheiro(nTotalItens), 9));
    else
        add(QStringLiteral("Sub total.............................:")
            + dir(dinheiro(somaTotal - couvertDentro - somaTaxa), 9));
    add(QStringLiteral("    Desconto nos itens: ") + dinheiro(v.d(QStringLiteral("valor_desconto_itens"))));
    if (!c.Pre_Fechamento)
        add((estreito ? QStringLiteral("Desconto (-)...................:")
                      : QStringLiteral("Desconto (-)..........................:"))
            + dir(dinheiro(v.d(QStringLiteral("desconto"))), 9));
    add(esqPontos(acrescimo, rotulo) + QLatin1Char(':')
        + dir(dinheiro(estreito ? nTaxa : somaTaxa), 9));
    // Present on the bills of types M and C even when the cover is zero; the test is on the text,
    // not on the amount.
    if (!linhaCouvert.isEmpty())
        add(linhaCouvert);
    if (estreito) {
        add(dir(QStringLiteral("_______"), 32));
        add(QStringLiteral("<n>TOTAL PEDIDO")
            + dir(QStringLiteral("R$ ") + dinheiro(nTotal), 12) + QStringLiteral("</n>"));
    } else {
        add(dir(QStringLiteral("_______________"), 48));
        // Adds the cover only where the sum lacks it, so 105 + 10 and 115 + 0 both print 115. A
        // delivery's total is the plain sum, whatever its total_couvert holds.
        const Decimal total = delivery ? somaTotal : couvertFora + somaTotal;
        add(QStringLiteral("<n><e>TOTAL PEDIDO") + dir(QStringLiteral("R$ ") + dinheiro(total), 12)
            + QStringLiteral("</e></n>"));
    }
    add(kLinha);
    add(QStringLiteral("Qtde. de itens: ") + contagem(estreito ? nItens : QVariant::fromValue(somaItens)));
    if (!linhaPessoas.isEmpty())
        add(linhaPessoas);
    if (!linhaPorPessoa.isEmpty())
        add(linhaPorPessoa);
    add(kLinha);
}

void Montagem::pagamentos()
{
    // Without this dataset the payments section is simply left out.
    if (!c.dsParcelasPagamentos)
        return;
    TConjuntoDados& ds = *c.dsParcelasPagamentos;
    const bool delivery = tipo == QLatin1String("D");
    const QString prefixo = delivery ? QStringLiteral("TOTAL EM ") : QString();
    // The cover charge is not among the payment lines: it is shown once, with the first of them, so
    // the printed payments add up to what was paid. A pre-closing bill lists advances and what is
    // still due, which already holds the cover, and a closing's payment lines paid its total, cover and
    // all: nothing is added there.
    Decimal couvert = delivery || c.Pre_Fechamento || c.couvert_no_total ? Decimal()
                                                                           : venda->d(QStringLiteral("total_couvert"));
    for (ds.primeiro(); !ds.fim(); ds.proximo()) {
        add(Livre(esq(prefixo + campo(ds, "desc_formapag"), estreito ? 31 : 39))
            + dir(dinheiro(decimal(ds.valor(QStringLiteral("valor"))) + couvert), 9));
        // Cleared after the first row, so a cover of 10 with payments of 50 and 40 prints 60 and
        // 40.
        couvert = Decimal();
    }
}

void Montagem::fechamento()
{
    const Registro& v = *venda;
    const bool delivery = tipo == QLatin1String("D");
    if (!c.Pre_Fechamento) {
        add(QStringLiteral("<n><e>")
            + esq(delivery ? QStringLiteral("TROCO SOLICITADO") : QStringLiteral("TROCO"), estreito ? 12 : 16)
            + dir(dinheiro(v.d(QStringLiteral("valor_troco"))), 8) + QStringLiteral("</e></n>"));

        // The narrow layout prints the instalments whenever there are rows; the wide one goes on
        // to test the form of payment.
        bool parcelas = c.dsCreceberFiado && c.dsCreceberFiado->temLinhas();
        if (parcelas && !estreito) {
            // Only store credit prints its instalments: the form of the last payment line says.
            int idForma = 0;
            // Each row overwrites the previous id, so the last one remains, and it stays 0 when
            // there are no payments. The dataset's order thus decides whether the instalments are
            // printed.
            if (c.dsParcelasPagamentos)
                for (c.dsParcelasPagamentos->primeiro(); !c.dsParcelasPagamentos->fim(); c.dsParcelasPagamentos->proximo())
                    idForma = plat::VariantInteiro(c.dsParcelasPagamentos->valor(QStringLiteral("id_formapgto")));
            // The lookup function is optional; when it is not set, the wide layout prints no
            // instalments.
            parcelas = c.codigoFiscalFormaPgto && c.codigoFiscalFormaPgto(idForma) == kSfiCrediarioLoja;
        }
        if (parcelas) {
            TConjuntoDados& ds = *c.dsCreceberFiado;
            add(kLinha);
            add(estreito ? QStringLiteral("Documento         Vencimento         Valor")
                         : QStringLiteral("Documento         Vencimento               Valor"));
            for (ds.primeiro(); !ds.fim(); ds.proximo())
                add(Livre(esqPontos(campo(ds, "documento"), 18)) + data(ds.valor(QStringLiteral("data_vencimento")))
                    + dirPontos(dinheiro(decimal(ds.valor(QStringLiteral("valor")))), estreito ? 14 : 20));
            add(kLinha);
            // The two empty lines leave room to sign above the underscores.
            add(QString());
            add(QString());
            add(QStringLiteral("</ce>") + RepetirCaractere(QStringLiteral("_"), 40));
            add(QStringLiteral("Assinatura do Cliente"));
            add(QStringLiteral("</zera>"));
        }
    }
    if (!TextoVazio(c.mensagem_final)) {
        add(kLinha);
        add(QStringLiteral("</ce><n>") + Livre(c.mensagem_final) + QStringLiteral("</n>"));
    }
    // The courier's name is left out of a pre-closing bill even when it is filled in.
    if (!c.Pre_Fechamento && !TextoVazio(c.entregador_delivery)) {
        add(kLinha);
        add(QStringLiteral("Entregador: ") + Livre(c.entregador_delivery));
    }
    add(kLinha);
    if (!c.suprimir_cabecalho_rodape_cupom) {
        add(QStringLiteral("</ce>") + c.infoDevSistema);
        add(QStringLiteral("Versao ") + c.versao);
        add(kLinha);
    }
    if (!TextoVazio(c.mensagem_comanda)) {
        add(QString());
        add(QStringLiteral("<ce><e><n>") + Livre(c.mensagem_comanda));
    }
    add(QString());
    // Has to stay last: the paper is cut here, and anything added after it would come out on the
    // next piece.
    add(QStringLiteral("</corte_total>"));
}

}  // namespace

// A width other than 42 or 48 gives an empty string, not an error, and this is tested before the
// datasets are; callers have to expect an empty result. The sale and its items are required, while
// the other datasets may be null. The datasets passed in are left with their cursors moved.
QString MontarCupomNaoFiscal(const TCupomNaoFiscal& cupom)
{
    if (cupom.colunas != 42 && cupom.colunas != 48)
        return QString();
    if (!cupom.dsVenda || !cupom.dsVendaItem)
        throw plat::Erro(QStringLiteral("Dados da venda não informados."));
    return Montagem(cupom).montar();
}

// ---- Preview ------------------------------------------------------------------------------------

QString TextoVisualizacaoCupom(const QString& texto, int colunas, const QStringList& tags)
{
    // Known tags are removed, rule tags are drawn and unknown ones stay as ordinary text. With
    // "<n>" as the only tag in the list, "<n>Oi</n> <x>" becomes "Oi <x>". The list is lowered
    // once so that tags match in whatever case they are written.
    QSet<QString> conhecidas;
    for (const QString& t : tags)
        conhecidas.insert(t.toLower());
    const QString linhaSimples = QStringLiteral("</linha_simples>");
    const QString linhaDupla = QStringLiteral("</linha_dupla>");
    const QString ignorar = QStringLiteral("<ignorar_tags>");
    const QString fimIgnorar = QStringLiteral("</ignorar_tags>");

    QString r;
    qsizetype i = 0;
    // Each pass either leaves the loop or moves i past a tag or up to a later "<", so the scan
    // always ends.
    while (i < texto.size()) {
        const qsizetype abre = texto.indexOf(QLatin1Char('<'), i);
        if (abre < 0) {
            r += texto.mid(i);
            break;
        }
        const qsizetype fecha = texto.indexOf(QLatin1Char('>'), abre + 1);
        if (fecha < 0) {
            // A "<" that is never closed is plain text, and so is all that follows it.
            r += texto.mid(i);
            break;
        }
        // A "<" further on inside the candidate starts the real tag.
        const qsizetype outro = texto.indexOf(QLatin1Char('<'), abre + 1);
        // In "a < b <n>" the first "<" is at 2 and the next at 6, before the ">": "a < b " is
        // copied and the scan starts again at 6, where the tag really begins.
        if (outro >= 0 && outro < fecha) {
            r += texto.mid(i, outro - i);
            i = outro;
            continue;
        }
        r += texto.mid(i, abre - i);
        // Lowered for comparison only; an unknown tag is copied further down from the original
        // text, in its own case.
        const QString tag = texto.mid(abre, fecha - abre + 1).toLower();
        i = fecha + 1;
        if (tag == linhaSimples) {
            // The two rule tags are drawn even when the list of tags lacks them. A negative width
            // counts as zero, as a string cannot have a negative length.
            r += QString(qMax(0, colunas), QLatin1Char('-'));
        } else if (tag == linhaDupla) {
            r += QString(qMax(0, colunas), QLatin1Char('='));
        } else if (tag == ignorar && conhecidas.contains(ignorar)) {
            // Everything up to the closing tag is copied untouched, so tags inside the block show
            // as text. If the block is never closed, just its opening tag is dropped and the rest
            // is scanned as usual.
            const qsizetype fim = texto.indexOf(fimIgnorar, i, Qt::CaseInsensitive);
            if (fim >= 0) {
                r += texto.mid(i, fim - i);
                i = fim + fimIgnorar.size();
            }
        } else {
            // The closing tag of a block is known through its opening tag.
            const bool fechamento = tag.startsWith(QLatin1String("</"));
            // For "</n>", mid(2) gives "n>", and with "<" in front it becomes "<n>", the form held
            // in the list. Closing tags therefore need no entry of their own.
            const bool conhecida = conhecidas.contains(tag)
                                   || (fechamento && conhecidas.contains(QLatin1Char('<') + tag.mid(2)));
            if (!conhecida)
                r += texto.mid(abre, fecha - abre + 1);
        }
    }
    return r;
}
