#include "ItensCupom.h"

#include "ConjuntosCupom.h"

#include <QMap>
#include <algorithm>

using plat::Decimal;
using venda::TItemVenda;

namespace fechamento {

namespace {

QVariant dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

QVariant decOuNulo(const std::optional<Decimal>& d)
{
    return d ? dec(*d) : QVariant();
}

QVariant textoOuNulo(const QString& t)
{
    return t.isNull() ? QVariant() : QVariant(t);
}

QVariant grupoOuNulo(const TItemVenda& l)
{
    return l.item_fracionado ? QVariant(*l.item_fracionado) : QVariant();
}

// Blanks taken off both ends, as the database's trim() takes them.
QString semBrancos(const QString& t)
{
    qsizetype i = 0, j = t.size();
    while (i < j && t.at(i) == QLatin1Char(' '))
        ++i;
    while (j > i && t.at(j - 1) == QLatin1Char(' '))
        --j;
    return t.mid(i, j - i);
}

bool temNota(const TItemVenda& l)
{
    return !semBrancos(l.observacao).isEmpty();
}

// Two texts the same, an empty one and none being different.
bool mesmoTexto(const QString& a, const QString& b)
{
    return a.isNull() == b.isNull() && a == b;
}

// The company's name of the line's size; empty when it has none.
QString nomeTamanho(const TItemVenda& l)
{
    return l.nome_tamanho.isNull() ? QString(QLatin1String("")) : l.nome_tamanho;
}

// The product's name, with the size's name in brackets when the line is sold by size, blanks trimmed,
// at most 100 characters; none when the product has no name.
QString descricaoCupom(const TItemVenda& l)
{
    if (l.descricao.isNull())
        return QString();
    QString d = l.descricao;
    if (l.b_venda_tamanho.value_or(false))
        d += QStringLiteral(" (") + nomeTamanho(l) + QLatin1Char(')');
    return semBrancos(d).left(100);
}

// A part's quantity as the fraction it stands for: "1/2", "1/3" or "1/4" to three decimals; else none.
QVariant fracao(const Decimal& quantidade)
{
    const Decimal q = quantidade.arredondado(3, Decimal::Arredondamento::MeioParaCima);
    if (q == Decimal::deTexto(u"0.5"))
        return QStringLiteral("1/2");
    if (q == Decimal::deTexto(u"0.333"))
        return QStringLiteral("1/3");
    if (q == Decimal::deTexto(u"0.25"))
        return QStringLiteral("1/4");
    return {};
}

// The discount of a line as a percentage over its gross (a field no receipt prints).
Decimal valorDesconto(const TItemVenda& l, const Decimal& desconto)
{
    return l.qtdevenda * l.vlrvenda * desconto * Decimal::deTexto(u"0.01");
}

// An add-on's amount on its line: its price times the line's quantity; none without a price.
std::optional<Decimal> valorOpcional(const venda::TOpcionalItem& o, const TItemVenda& l)
{
    if (!o.valor)
        return std::nullopt;
    return *o.valor * l.qtdevenda;
}

// The number of the last part of each split group: its add-ons are printed once, under it.
QMap<int, int> ultimasPartes(const QList<TItemVenda>& linhas)
{
    QMap<int, int> r;
    for (const TItemVenda& l : linhas)
        if (l.fracionado())
            r[*l.item_fracionado] = std::max(r.value(*l.item_fracionado), l.nro_item);
    return r;
}

// The add-ons of a split group summed over its parts, under its last part, in the order of that part
// and then of the add-on's key.
struct OpcionalGrupo {
    int id_vendaitem = 0;
    int id_opcional = 0;
    QString descricao;
    std::optional<Decimal> valor;
};
QList<OpcionalGrupo> opcionaisDosGrupos(const QList<TItemVenda>& linhas)
{
    const QMap<int, int> ultimas = ultimasPartes(linhas);
    QList<OpcionalGrupo> r;
    for (const TItemVenda& l : linhas) {
        if (!l.fracionado())
            continue;
        const int ultima = ultimas.value(*l.item_fracionado);
        for (const venda::TOpcionalItem& o : l.opcionais) {
            auto it = std::find_if(r.begin(), r.end(), [&](const OpcionalGrupo& g) {
                return g.id_vendaitem == ultima && g.id_opcional == o.id_opcional && g.descricao == o.descricao;
            });
            if (it == r.end())
                it = r.insert(r.end(), {ultima, o.id_opcional, o.descricao, std::nullopt});
            if (const std::optional<Decimal> v = valorOpcional(o, l))
                it->valor = it->valor ? *it->valor + *v : *v;
        }
    }
    std::stable_sort(r.begin(), r.end(), [](const OpcionalGrupo& a, const OpcionalGrupo& b) {
        return a.id_vendaitem != b.id_vendaitem ? a.id_vendaitem < b.id_vendaitem : a.id_opcional < b.id_opcional;
    });
    return r;
}

}  // namespace

Decimal TaxaDoItem(const Decimal& valor_total, bool taxa)
{
    return valor_total * Decimal::deTexto(u"0.1") * Decimal(taxa ? 1 : 0);
}

TItensCupom ItensCupomFechamento(const QList<TItemVenda>& linhas, bool agrupar, bool taxa, bool notas,
                                 const QDateTime& abertura)
{
    TItensCupom r;
    r.itens = TConjuntoMemoria(
        {QStringLiteral("nro_item"), QStringLiteral("qtdevenda"), QStringLiteral("vlrvenda"), QStringLiteral("descricao_item"),
         QStringLiteral("descricao_item_sem_tamanho"), QStringLiteral("desc_tamanho"), QStringLiteral("observacao"),
         QStringLiteral("data_hora_lancamento"), QStringLiteral("status"), QStringLiteral("desconto"),
         QStringLiteral("valor_desconto"), QStringLiteral("valor_total"), QStringLiteral("valor_taxa10"),
         QStringLiteral("valor_total_taxa10"), QStringLiteral("ordem_item"), QStringLiteral("id_material"),
         QStringLiteral("id_material1"), QStringLiteral("item_fracionado")});
    // A row of the whole items, the merged ones summing into theirs.
    struct Linha {
        int nro_item = 0;
        Decimal qtdevenda, vlrvenda;
        QString descricao_item, sem_tamanho, desc_tamanho, observacao, status, cod_produto;
        QDateTime lancamento;
        Decimal desconto, valor_desconto, valor_total, taxa10, total_taxa10;
        int ordem_item = 0;
        int id_material = 0;
        QVariant item_fracionado;
    };
    QList<Linha> sozinhas, juntas;
    int ordem = 0;
    for (const TItemVenda& l : linhas) {
        if (l.fracionado())
            continue;
        Linha x;
        x.nro_item = l.nro_item;
        x.qtdevenda = l.qtdevenda;
        x.vlrvenda = l.vlrvenda;
        x.descricao_item = descricaoCupom(l);
        x.sem_tamanho = l.descricao;
        x.desc_tamanho = nomeTamanho(l);
        x.observacao = l.observacao;
        x.lancamento = l.data_hora_lancamento;
        x.status = l.status;
        x.desconto = l.desconto.value_or(Decimal());
        x.valor_desconto = valorDesconto(l, x.desconto);
        x.valor_total = l.valor_total;
        x.taxa10 = TaxaDoItem(l.valor_total, taxa);
        x.total_taxa10 = l.valor_total + x.taxa10;
        x.ordem_item = ++ordem;
        x.id_material = l.id_material;
        x.cod_produto = l.cod_produto;
        x.item_fracionado = grupoOuNulo(l);
        // An item with add-ons is never merged: its add-ons belong to it alone.
        if (!agrupar || l.acrescimo.sinal() > 0) {
            sozinhas.append(x);
            continue;
        }
        auto it = std::find_if(juntas.begin(), juntas.end(), [&x](const Linha& j) {
            return j.id_material == x.id_material && mesmoTexto(j.cod_produto, x.cod_produto)
                   && mesmoTexto(j.descricao_item, x.descricao_item) && mesmoTexto(j.sem_tamanho, x.sem_tamanho)
                   && j.desc_tamanho == x.desc_tamanho && j.vlrvenda == x.vlrvenda
                   && mesmoTexto(j.observacao, x.observacao) && j.status == x.status && j.desconto == x.desconto;
        });
        if (it == juntas.end()) {
            x.nro_item = -x.id_material;
            x.lancamento = abertura;
            x.ordem_item = 999;
            x.item_fracionado = QVariant();
            juntas.append(x);
            continue;
        }
        it->qtdevenda += x.qtdevenda;
        it->valor_desconto += x.valor_desconto;
        it->valor_total += x.valor_total;
        it->taxa10 += x.taxa10;
        it->total_taxa10 += x.total_taxa10;
    }
    QList<Linha> todas = juntas + sozinhas;
    std::stable_sort(todas.begin(), todas.end(), [](const Linha& a, const Linha& b) { return a.nro_item < b.nro_item; });
    for (const Linha& x : std::as_const(todas))
        r.itens.adicionar({x.nro_item, dec(x.qtdevenda), dec(x.vlrvenda), textoOuNulo(x.descricao_item),
                           textoOuNulo(x.sem_tamanho), x.desc_tamanho, textoOuNulo(x.observacao),
                           x.lancamento.isValid() ? QVariant(x.lancamento) : QVariant(), x.status, dec(x.desconto),
                           dec(x.valor_desconto), dec(x.valor_total), dec(x.taxa10), dec(x.total_taxa10), x.ordem_item,
                           x.id_material, textoOuNulo(x.cod_produto), x.item_fracionado});

    r.fracionados = TConjuntoMemoria({QStringLiteral("nro_item"), QStringLiteral("qtdevenda"), QStringLiteral("vlrvenda"),
                                      QStringLiteral("descricao_item"), QStringLiteral("valor_total"),
                                      QStringLiteral("item_fracionado"), QStringLiteral("qtd_fracao")});
    for (const TItemVenda& l : linhas) {
        if (!l.fracionado())
            continue;
        QString descricao = descricaoCupom(l);
        if (!descricao.isNull() && notas && temNota(l))
            descricao += QStringLiteral(" (OBS.: ") + semBrancos(l.observacao) + QLatin1Char(')');
        r.fracionados.adicionar({l.nro_item, dec(l.qtdevenda), dec(l.vlrvenda), textoOuNulo(descricao), dec(l.valor_total),
                                 grupoOuNulo(l), fracao(l.qtdevenda)});
    }

    const QStringList camposOpcionais = {QStringLiteral("id_vendaitem"), QStringLiteral("descricao"), QStringLiteral("valor")};
    r.opcionais = TConjuntoMemoria(camposOpcionais);
    for (const TItemVenda& l : linhas) {
        if (l.fracionado())
            continue;
        if (notas && temNota(l))
            r.opcionais.adicionar({l.nro_item, QStringLiteral("Obs: ") + semBrancos(l.observacao), dec(Decimal())});
        for (const venda::TOpcionalItem& o : l.opcionais) {
            const Decimal valor = valorOpcional(o, l).value_or(Decimal());
            r.opcionais.adicionar({l.nro_item, TextoOpcionalCupom(o.descricao, valor), dec(valor)});
        }
    }
    r.opcionaisFracionados = TConjuntoMemoria(camposOpcionais);
    for (const OpcionalGrupo& g : opcionaisDosGrupos(linhas)) {
        const Decimal valor = g.valor.value_or(Decimal());
        r.opcionaisFracionados.adicionar({g.id_vendaitem, TextoOpcionalCupom(g.descricao, valor), dec(valor)});
    }
    return r;
}

TItensCupom ItensCupomVenda(const QList<TItemVenda>& linhas, bool taxa, int emp, int id_venda)
{
    TItensCupom r;
    auto campos = [](const char* ultimo) {
        return QStringList{QStringLiteral("id_empresa"), QStringLiteral("id_venda"), QStringLiteral("nro_item"),
                           QStringLiteral("qtdevenda"), QStringLiteral("vlrvenda"), QStringLiteral("descricao_item_sem_tamanho"),
                           QStringLiteral("desc_tamanho"), QStringLiteral("descricao_item"), QStringLiteral("observacao"),
                           QStringLiteral("data_hora_lancamento"), QStringLiteral("cod_status"), QStringLiteral("status"),
                           QStringLiteral("desconto"), QStringLiteral("valor_desconto"), QStringLiteral("valor_total"),
                           QStringLiteral("valor_taxa10"), QStringLiteral("valor_total_taxa10"), QStringLiteral("ordem_item"),
                           QStringLiteral("id_material"), QString::fromLatin1(ultimo), QStringLiteral("item_fracionado")};
    };
    r.itens = TConjuntoMemoria(campos("id_material1"));
    r.fracionados = TConjuntoMemoria(campos("qtd_fracao"));
    auto linha = [&](const TItemVenda& l, int ordem, const QVariant& penultimo) {
        const Decimal taxa10 = TaxaDoItem(l.valor_total, taxa);
        return QVariantList{emp,
                            id_venda,
                            l.nro_item,
                            dec(l.qtdevenda),
                            dec(l.vlrvenda),
                            textoOuNulo(l.descricao),
                            nomeTamanho(l),
                            textoOuNulo(descricaoCupom(l)),
                            textoOuNulo(l.observacao),
                            l.data_hora_lancamento.isValid() ? QVariant(l.data_hora_lancamento) : QVariant(),
                            l.situacao,
                            l.status,
                            decOuNulo(l.desconto),
                            l.desconto ? dec(valorDesconto(l, *l.desconto)) : QVariant(),
                            dec(l.valor_total),
                            dec(taxa10),
                            dec(l.valor_total + taxa10),
                            ordem,
                            l.id_material,
                            penultimo,
                            grupoOuNulo(l)};
    };
    QList<const TItemVenda*> partes;
    int ordemInteiros = 0;
    for (const TItemVenda& l : linhas) {
        if (l.fracionado())
            partes.append(&l);
        else
            r.itens.adicionar(linha(l, ++ordemInteiros, textoOuNulo(l.cod_produto)));
    }
    // Numbered in line order, listed by split group.
    QList<QPair<int, const TItemVenda*>> numeradas;
    for (const TItemVenda* l : std::as_const(partes))
        numeradas.append({int(numeradas.size()) + 1, l});
    std::stable_sort(numeradas.begin(), numeradas.end(), [](const auto& a, const auto& b) {
        return *a.second->item_fracionado < *b.second->item_fracionado;
    });
    for (const auto& [ordem, l] : std::as_const(numeradas))
        r.fracionados.adicionar(linha(*l, ordem, fracao(l->qtdevenda)));

    const QStringList camposOpcionais = {QStringLiteral("id_vendaitem"), QStringLiteral("descricao"), QStringLiteral("valor"),
                                         QStringLiteral("ord"), QStringLiteral("id_opcional")};
    const QVariant zero = dec(Decimal::deMantissa(0, 2));
    auto nota = [&zero](const TItemVenda& l) {
        return QVariantList{l.nro_item, QStringLiteral("Obs: ") + l.observacao, zero, 0, 0};
    };
    r.opcionais = TConjuntoMemoria(camposOpcionais);
    for (const TItemVenda& l : linhas) {
        if (l.fracionado())
            continue;
        if (temNota(l))
            r.opcionais.adicionar(nota(l));
        for (const venda::TOpcionalItem& o : l.opcionais) {
            const Decimal valor = valorOpcional(o, l).value_or(Decimal());
            r.opcionais.adicionar({l.nro_item, TextoOpcionalCupom(o.descricao, valor), dec(valor), 1, o.id_opcional});
        }
    }
    // Each part's note under the part, the group's add-ons under its last part after that part's note.
    QList<QPair<std::tuple<int, int, int>, QVariantList>> fracionados;
    for (const TItemVenda& l : linhas)
        if (l.fracionado() && temNota(l))
            fracionados.append({{l.nro_item, 0, 0}, nota(l)});
    for (const OpcionalGrupo& g : opcionaisDosGrupos(linhas)) {
        const Decimal valor = g.valor.value_or(Decimal());
        fracionados.append({{g.id_vendaitem, 1, g.id_opcional},
                            {g.id_vendaitem, TextoOpcionalCupom(g.descricao, valor), dec(valor), 1, g.id_opcional}});
    }
    std::stable_sort(fracionados.begin(), fracionados.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    r.opcionaisFracionados = TConjuntoMemoria(camposOpcionais);
    for (const auto& f : std::as_const(fracionados))
        r.opcionaisFracionados.adicionar(f.second);
    return r;
}

}  // namespace fechamento
