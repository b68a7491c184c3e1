/*
 * Turns a column description into report bands and fills the report with the rows of a query.
 * MontarRelatorio first lets MontarModelo lay out the bands, then CopiarRegistros adds one record
 * per row, keyed by the query's field names, which the columns' `campo` must match. Sums and
 * counts are cells computed from the report's context, so the bands can be built before a record
 * exists.
 */
#include "ModeloRelatorio.h"

#include <Sql.h>

namespace relatorios {

using plat::TAlinhamento;
using plat::TBanda;
using plat::TCelula;
using plat::TContextoRelatorio;

namespace {

TCelula celulaSoma(const TColunaModelo& c)
{
    // The lambda keeps its own copies of the field name and decimals, so the cell does not depend
    // on the template still existing when it is evaluated.
    const QString campo = c.campo;
    // A summed column without set decimals (-1) prints its sum with two; 0 is kept as 0.
    const int casas = c.casas < 0 ? 2 : c.casas;
    return TCelula::Calculada([campo, casas](const TContextoRelatorio& ctx) { return ctx.soma(campo).paraTextoBrasil(casas); },
                              c.largura, TAlinhamento::Direita);
}

// A line of sums under the columns: the caption in the columns before the first sum.
TBanda linhaSomas(const TModeloRelatorio& m, const QString& rotulo, bool contar, bool fechamento)
{
    TBanda b;
    bool rotuloPosto = false;
    for (const TColunaModelo& c : m.colunas) {
        if (c.soma) {
            // On the closing line a column with `somaGrupo` gets an empty cell of its width, which
            // keeps the later sums under their own columns.
            b.celulas.append(fechamento && c.somaGrupo ? TCelula(QString(), c.largura) : celulaSoma(c));
            continue;
        }
        // The caption goes to the first column that is not summed; the others not summed get empty
        // cells.
        if (!rotuloPosto) {
            rotuloPosto = true;
            if (contar)
                b.celulas.append(TCelula::Calculada(
                    [rotulo](const TContextoRelatorio& ctx) { return rotulo + QLatin1Char(' ') + QString::number(ctx.quantidade()); },
                    c.largura));
            else
                b.celulas.append(TCelula(rotulo, c.largura));
        } else {
            b.celulas.append(TCelula(QString(), c.largura));
        }
    }
    return b.comNegrito().comLinhaAcima();
}

}  // namespace

TColunaModelo Coluna(const char* titulo, const char* campo, double largura, int casas, bool soma)
{
    TColunaModelo c;
    c.titulo = QString::fromUtf8(titulo);
    c.campo = QString::fromLatin1(campo);
    c.largura = largura;
    c.casas = casas;
    c.soma = soma;
    // Zero decimals count as a number too and align right; only a negative value keeps the default
    // left.
    if (casas >= 0)
        c.alinhamento = TAlinhamento::Direita;
    return c;
}

void CopiarRegistros(plat::Consulta& consulta, plat::TRelatorio& r)
{
    const int n = consulta.campos();
    QStringList nomes;
    for (int i = 0; i < n; ++i)
        nomes << consulta.nomeCampo(i);
    // Rewinding first copies the whole query even when it was already partly read.
    for (consulta.primeiro(); !consulta.fim(); consulta.proximo()) {
        QVariantMap v;
        // Two fields of the same name share one key, and the later one's value stays.
        for (int i = 0; i < n; ++i)
            v.insert(nomes.at(i), consulta.valor(i));
        r.adicionar(v);
    }
    // Leaves the query back on its first row for the caller.
    consulta.primeiro();
}

plat::TRelatorio MontarRelatorio(const TModeloRelatorio& m, plat::Consulta& consulta, const QVariantMap& variaveis)
{
    plat::TRelatorio r = MontarModelo(m, variaveis);
    CopiarRegistros(consulta, r);
    return r;
}

plat::TRelatorio MontarModelo(const TModeloRelatorio& m, const QVariantMap& variaveis)
{
    plat::TRelatorio r;
    r.nome = m.titulo.trimmed();
    r.pagina = m.pagina;
    r.tamanhoFonte = m.tamanhoFonte;
    r.variaveis = variaveis;
    // The title is 4 points above the body: 12 with the default size of 8.
    r.titulo.append(TBanda{TCelula::Literal(m.titulo.trimmed(), 0, TAlinhamento::Centro)}.comNegrito().comFonte(m.tamanhoFonte + 4));
    for (const QString& s : m.subtitulos)
        r.titulo.append(TBanda{TCelula(s, 0, TAlinhamento::Esquerda)});
    TBanda cabecalho;
    TBanda detalhe;
    for (const TColunaModelo& c : m.colunas) {
        cabecalho.celulas.append(TCelula::Literal(c.titulo, c.largura, c.alinhamento).semQuebra());
        // A fixed text wins over `campo` in the detail line, but a sum of that column still uses
        // `campo`.
        if (!c.texto.isEmpty())
            detalhe.celulas.append(TCelula(c.texto, c.largura, c.alinhamento));
        else
            detalhe.celulas.append(TCelula(plat::Campo(c.campo, c.casas), c.largura, c.alinhamento));
    }
    cabecalho.comNegrito().comLinhaAbaixo();
    // A group without a header line of its own leaves the columns' header on every page.
    if (m.grupo.isEmpty() || m.cabecalhoGrupo.isEmpty())
        r.cabecalhoColunas.append(cabecalho);
    // With a group caption the columns' header is repeated under it in each group, which is why it
    // was left out of the page header above.
    if (!m.grupo.isEmpty()) {
        plat::TGrupoRelatorio g;
        g.campo = m.grupo;
        if (!m.cabecalhoGrupo.isEmpty()) {
            g.cabecalho.append(TBanda{TCelula(m.cabecalhoGrupo)}.comNegrito().comLinhaAcima());
            g.cabecalho.append(cabecalho);
        }
        // `contarGrupo` has an effect only when the footer has a caption. Columns with `somaGrupo`
        // do show their sum here.
        if (!m.rodapeGrupo.isEmpty())
            g.rodape.append(linhaSomas(m, m.rodapeGrupo, m.contarGrupo, false));
        r.grupos.append(g);
    }
    r.detalhe.append(detalhe);
    if (m.contarTotal) {
        const QString rotulo = m.rotuloContagem;
        r.resumo.append(TBanda{TCelula::Calculada([rotulo](const TContextoRelatorio& ctx) {
                                   return rotulo + QLatin1Char(' ') + QString::number(ctx.quantidade());
                               })}
                            .comNegrito()
                            .comLinhaAcima(plat::TLinhaRelatorio::Dupla));
    }
    // The double line marks the start of the summary: the count line carries it when present,
    // otherwise the sums do.
    if (!m.rodape.isEmpty())
        r.resumo.append(linhaSomas(m, m.rodape, false, true).comLinhaAcima(m.contarTotal ? plat::TLinhaRelatorio::Nenhuma
                                                                                  : plat::TLinhaRelatorio::Dupla));
    if (!m.paginas.isEmpty())
        r.rodapePagina.append(TBanda{TCelula(m.paginas, 0, TAlinhamento::Direita)}.comFonte(7));
    return r;
}

}  // namespace relatorios
