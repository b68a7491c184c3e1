/*
 * Turns what was typed or weighed into a priced product record and adjusts it step by step for the
 * item entry. LerCodigo splits the text into a code and a quantity, BuscarProduto fills a
 * TProdutoBusca from the database, and QuantidadeEtiqueta can only follow, because it needs the
 * unit found there. The caller stores the quantity in the record before Aplicar70pc, which derives
 * the unit price from it; valor_total is worked out on demand from both. Nothing is kept between
 * calls: the record carries all the state.
 */
#include "BuscaProduto.h"

#include "GarcomVenda.h"
#include "Situacoes.h"

#include <Projeto.h>

#include <VOZaBAL.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

using plat::Consulta;
using plat::Decimal;

namespace buscaproduto {

namespace {

const QString cAtencao = QStringLiteral("Atenção");

// Accepts the digits 0 to 9 only, so a sign, a comma, an inner space or another script's digits
// make a label part invalid before it is converted to a number.
bool SoDigitos(const QString& t)
{
    // The loop alone would accept an empty text; a label layout that leaves no room for a part
    // must fail here.
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Halves go to the even cent: 2,345 gives 2,34 and 2,355 gives 2,36.
Decimal centavos(const Decimal& v)
{
    return v.arredondado(2, Decimal::Arredondamento::MeioParaPar);
}

QString nomeClasse(const std::exception& e)
{
    int status = 0;
    // The demangled name is allocated with malloc, so it has to be released with free and not with
    // delete. If demangling fails, the raw type name is returned.
    std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                std::free);
    return QString::fromLatin1(status == 0 && nome ? nome.get() : typeid(e).name());
}

}  // namespace

// With a width of 13, a product part of 6 and the initial digit 2, "2000123015007" splits into 2,
// 000123, 01500 and 7: the code becomes "123" and the quantity 1,500. A text that fails the first
// test goes back trimmed, as a plain code with quantity 1.
TCodigoLido LerCodigo(const QString& texto, const TRegraEtiqueta& regra)
{
    TCodigoLido r;
    r.codigo = texto.trimmed();
    const int largura = regra.largura_cod_barras;
    const int produto = regra.largura_cod_barras_produto;
    // A width of 0 or less switches labels off on this terminal, so every text is then a plain
    // code.
    if (largura <= 0 || r.codigo.size() != largura || r.codigo.left(1) != QString::number(regra.digito_inicial))
        return r;
    // A label: the digit, the product part, the value part and the check digit.
    const QString parteProduto = r.codigo.mid(1, produto);
    // The value part starts after the first digit and the product part, hence produto + 1; the
    // chop then drops the check digit.
    QString parteValor = r.codigo.mid(produto + 1);
    parteValor.chop(1);
    parteValor = parteValor.trimmed();
    // On Invalido, codigo still holds the whole trimmed text and quantidade still 1, so the caller
    // must look at tipo before using either.
    if (produto <= 0 || !SoDigitos(parteProduto) || !SoDigitos(parteValor)) {
        r.tipo = TCodigoLido::Tipo::Invalido;
        return r;
    }
    // Written back as a number: "000123" is the product code "123".
    QString semZeros = parteProduto;
    // The last digit is kept even when it is a zero: "000000" becomes "0" and not an empty code.
    while (semZeros.size() > 1 && semZeros.startsWith(QLatin1Char('0')))
        semZeros.remove(0, 1);
    r.tipo = TCodigoLido::Tipo::Etiqueta;
    r.codigo = semZeros;
    // Three decimals hold any whole number of thousandths exactly, so nothing is rounded here.
    r.quantidade = Decimal::deTexto(parteValor).dividido(Decimal(1000), 3);
    return r;
}

Decimal QuantidadeEtiqueta(const Decimal& lida, const QString& unidade)
{
    const QString u = unidade.trimmed().toUpper();
    // 0,003 in "UN" becomes 3, while 1,500 stays as read, and so does 0,350 in any unit other than
    // these two.
    if (lida < Decimal(1) && (u == QLatin1String("UN") || u == QLatin1String("PC")))
        return lida * Decimal(1000);
    return lida;
}

Decimal TProdutoBusca::valor_total() const
{
    // The product is rounded once, after the multiplication: 0,333 × 10,00 gives 3,33.
    return valor_unit ? centavos(quantidade * *valor_unit) : Decimal();
}

// The price is chosen in the query: a product sold by size takes the price of its default size,
// which may be null, and falls back to mat_008 only when the default size is none of the five
// letters. A missing size name is replaced by an empty text because joining a null would make the
// whole sized description null. The :codigo parameter appears three times, the last one to rank a
// match on the product code above a match on the GTIN.
QString SqlBuscaItem()
{
    // The unit and the size names are optional rows: a product is sold without them.
    return QStringLiteral(
        "select mat.mat_001 as id_material, mat.mat_004 as cod_ref, mat.mat_003 as descricao, "
        "mat.mat_003 as descricao_old, "
        "mat.mat_003 || ' (' || coalesce(dt.tamanho_p, '') || ')' as descricao_p, "
        "mat.mat_003 || ' (' || coalesce(dt.tamanho_m, '') || ')' as descricao_m, "
        "mat.mat_003 || ' (' || coalesce(dt.tamanho_g, '') || ')' as descricao_g, "
        "mat.mat_003 || ' (' || coalesce(dt.tamanho_gg, '') || ')' as descricao_gg, "
        "mat.mat_003 || ' (' || coalesce(dt.tamanho_extra, '') || ')' as descricao_extra, "
        "mat.sit_001 as situacao, uni.uni_003 as unidade, "
        "case when mat.b_venda_tamanho then "
        "  case upper(trim(mat.tamanho_padrao)) when 'P' then mat.valor_tam_p when 'M' then mat.valor_tam_m "
        "    when 'G' then mat.valor_tam_g when 'GG' then mat.valor_tam_gg when 'E' then mat.valor_tam_extra "
        "    else mat.mat_008 end "
        "else mat.mat_008 end as valor_unit, "
        "mat.mat_008 as valor_unit_old, "
        "coalesce((select max(i.ite_001) from vendaitem i where i.emp_001 = mat.emp_001 and i.ven_001 = :id_venda), 0) "
        "  as ultimo_item, "
        "coalesce(mat.mat_021, 0) as cod_impressora, trim(mat.tamanho_padrao) as tamanho_padrao, "
        "coalesce(mat.b_venda_tamanho, false) as b_venda_tamanho, "
        "mat.valor_tam_p, mat.valor_tam_m, mat.valor_tam_g, mat.valor_tam_gg, mat.valor_tam_extra, "
        "coalesce(mat.b_peso_balanca, false) as b_peso_balanca, coalesce(mat.tara_balanca, 0.0) as tara_balanca, "
        "coalesce(mat.cat_001, 0) as id_categoria, "
        "coalesce(mat.b_exige_alterar_preco_venda, false) as b_exige_alterar_preco_venda, "
        "mat.b_exige_70pc_valor_unit "
        "from materiais mat "
        "left outer join unidades uni on (uni.emp_001 = mat.emp_001) and (uni.uni_001 = mat.uni_001) "
        "left outer join desc_tamanho_material dt on (dt.id_empresa = mat.emp_001) "
        "where (mat.mat_004 = :codigo or rtrim(mat.gtin) = :codigo) and mat.emp_001 = :id_empresa "
        "and mat.disponivel = true and mat.sit_001 in (3, 4) "
        // A code that is also another product's GTIN finds the product of that code.
        "order by (mat.mat_004 = :codigo) desc, mat.mat_001 limit 1");
}

std::optional<TProdutoBusca> BuscarProduto(const QString& codigo, int emp, int id_venda)
{
    Consulta q(plat::Conexao::principal());
    q.definirSQL(SqlBuscaItem());
    q.parametro(QStringLiteral("codigo"), codigo.trimmed());
    q.parametro(QStringLiteral("id_empresa"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    // No row means that no available product of the company has this code or GTIN; the caller gets
    // an empty optional instead of a blank record.
    if (q.vazia())
        return std::nullopt;
    TProdutoBusca p;
    p.id_material = q.inteiro(QStringLiteral("id_material"));
    p.cod_ref = q.texto(QStringLiteral("cod_ref"));
    p.descricao = q.texto(QStringLiteral("descricao"));
    p.descricao_old = q.texto(QStringLiteral("descricao_old"));
    p.descricao_p = q.texto(QStringLiteral("descricao_p"));
    p.descricao_m = q.texto(QStringLiteral("descricao_m"));
    p.descricao_g = q.texto(QStringLiteral("descricao_g"));
    p.descricao_gg = q.texto(QStringLiteral("descricao_gg"));
    p.descricao_extra = q.texto(QStringLiteral("descricao_extra"));
    p.situacao = q.inteiro(QStringLiteral("situacao"));
    p.unidade = q.texto(QStringLiteral("unidade")).trimmed();
    // A null price stays empty and does not become 0, so a product without a price can be told
    // from a free one; Aplicar70pc also relies on this for valor_unit_old.
    p.valor_unit = q.decimalOuNulo(QStringLiteral("valor_unit"));
    p.valor_unit_old = q.decimalOuNulo(QStringLiteral("valor_unit_old"));
    p.ultimo_item = q.inteiro(QStringLiteral("ultimo_item"));
    p.cod_impressora = q.inteiro(QStringLiteral("cod_impressora"));
    p.tamanho_padrao = q.texto(QStringLiteral("tamanho_padrao"));
    p.b_venda_tamanho = q.logico(QStringLiteral("b_venda_tamanho"));
    p.valor_tam_p = q.decimalOuNulo(QStringLiteral("valor_tam_p"));
    p.valor_tam_m = q.decimalOuNulo(QStringLiteral("valor_tam_m"));
    p.valor_tam_g = q.decimalOuNulo(QStringLiteral("valor_tam_g"));
    p.valor_tam_gg = q.decimalOuNulo(QStringLiteral("valor_tam_gg"));
    p.valor_tam_extra = q.decimalOuNulo(QStringLiteral("valor_tam_extra"));
    p.b_peso_balanca = q.logico(QStringLiteral("b_peso_balanca"));
    p.tara_balanca = q.decimal(QStringLiteral("tara_balanca"));
    p.id_categoria = q.inteiro(QStringLiteral("id_categoria"));
    p.b_exige_alterar_preco_venda = q.logico(QStringLiteral("b_exige_alterar_preco_venda"));
    p.b_exige_70pc_valor_unit = q.logico(QStringLiteral("b_exige_70pc_valor_unit"));

    // The waiter depends on the sale and not on the product, so it is read separately. With 0
    // there is nobody to name, and the second query is skipped.
    p.id_garcom = garcom::GarcomPadraoVenda(emp, id_venda);
    if (p.id_garcom != 0) {
        Consulta g(plat::Conexao::principal());
        g.definirSQL(QStringLiteral("select usu_002 from usuarios where usu_001 = :id"));
        g.parametro(QStringLiteral("id"), p.id_garcom);
        g.abrir();
        if (!g.vazia())
            p.nome_garcom = g.texto(QStringLiteral("usu_002"));
    }
    return p;
}

// Copies the chosen size's description and price over the current ones. The sized fields and
// descricao_old are left alone, so the size can be chosen again as often as needed.
void AplicarTamanho(TProdutoBusca& p, const QString& letra)
{
    const QString t = letra.trimmed().toUpper();
    p.tamanho_padrao = t;
    struct Tamanho {
        const char* letra;
        const QString* descricao;
        const std::optional<Decimal>* valor;
    };
    // The table points into the record p, so nothing is copied until a letter matches.
    const Tamanho tamanhos[] = {
        {"P", &p.descricao_p, &p.valor_tam_p},    {"M", &p.descricao_m, &p.valor_tam_m},
        {"G", &p.descricao_g, &p.valor_tam_g},    {"GG", &p.descricao_gg, &p.valor_tam_gg},
        {"E", &p.descricao_extra, &p.valor_tam_extra},
    };
    for (const Tamanho& s : tamanhos) {
        if (t != QLatin1String(s.letra))
            continue;
        p.descricao = *s.descricao;
        // A size without a price leaves valor_unit empty, and valor_total is then 0; the previous
        // size's price is not kept.
        p.valor_unit = *s.valor;
        return;
    }
    // Reached only when no letter matched: the price is left as it was and only the description
    // goes back to the plain one.
    p.descricao = p.descricao_old;
}

// Always starts from valor_unit_old and never from the current price, so repeated quantity changes
// do not build on each other. With a base of 20,00, a quantity of 0,35 gives 14,00 ÷ 0,35 = 40,00,
// and a later 0,5 gives 28,00; the item costs 14,00 both times.
bool Aplicar70pc(TProdutoBusca& p, bool regra_ligada)
{
    const Decimal q = p.quantidade;
    // The test for a quantity above 0 also guards the division below. Exactly 0,7 is outside the
    // rule and keeps the normal price.
    if (regra_ligada && p.b_exige_70pc_valor_unit && p.valor_unit_old && q.sinal() > 0
        && q < Decimal::deMantissa(7, 1)) {
        p.valor_unit = (Decimal::deMantissa(7, 1) * *p.valor_unit_old).dividido(q, 2);
        p.b_70pc_valor_unit = true;
        return true;
    }
    // A price the rule set for a smaller quantity would overcharge the quantity typed now.
    if (p.b_70pc_valor_unit) {
        // Only a price set by the rule is taken back; the flag keeps a price that came from
        // elsewhere from being overwritten.
        p.valor_unit = p.valor_unit_old;
        p.b_70pc_valor_unit = false;
    }
    return false;
}

QString TextoLeituraBalanca(const Decimal& ultimo)
{
    if (ultimo == Decimal(0))
        return QStringLiteral("Time out. A balança não respondeu a tempo ou não foi detectado peso (peso zero)");
    if (ultimo == Decimal(-1))
        return QStringLiteral("Peso instável. Faça outra leitura");
    if (ultimo == Decimal(-2))
        return QStringLiteral("Peso negativo");
    if (ultimo == Decimal(-9))
        return QStringLiteral("Erro de comunicação! Verifique se a balança está ligada e conectada ao computador e se as "
                              "configurações estão corretas.");
    if (ultimo == Decimal(-10))
        return QStringLiteral("Sobrepeso");
    return QStringLiteral("Erro não identificado! Verifique se a balança está ligada e conectada ao computador e se as "
                          "configurações estão corretas.");
}

Decimal QuantidadeDoPeso(const Decimal& peso, const Decimal& tara, const Decimal& ultimo)
{
    if (peso.sinal() > 0) {
        // A weight of 1,250 with a tare of 0,250 gives 1,000. A tare above the weight is ignored,
        // which avoids a negative quantity; a tare equal to the weight gives 0 without any
        // message.
        if (!tara.ehZero() && tara <= peso)
            return peso - tara;
        return peso;
    }
    plat::MostrarMensagem(cAtencao,
                          QStringLiteral("Não foi possível obter o peso da balança. Detalhes:\n") + TextoLeituraBalanca(ultimo),
                          plat::Icone::Aviso);
    return Decimal();
}

Decimal Pesar(TVOZaBAL& balanca, int timeout_ms, const Decimal& tara)
{
    try {
        // A port left open by an earlier reading is closed first, so each weighing starts with a
        // fresh opening.
        if (balanca.Ativo())
            balanca.Desativar();
        balanca.Ativar();
        const Decimal peso = balanca.LePeso(timeout_ms);
        balanca.Desativar();
        // The port is already closed when the message about a missing weight may appear, so it is
        // not held while the user reads it.
        return QuantidadeDoPeso(peso, tara, balanca.UltimoPesoLido());
    } catch (const plat::EAbort&) {
        // Passed on unchanged and caught ahead of the general handler, so that a silent abort is
        // not reported as a scale error.
        throw;
    } catch (const std::exception& e) {
        // Closing may fail as well after a port error; that second exception is swallowed so that
        // the first one, which holds the cause, is the one shown.
        try {
            balanca.Desativar();
        } catch (const std::exception&) {
            // The port is already reported as unusable.
        }
        plat::MostrarMensagem(QStringLiteral("Erro"),
                              QStringLiteral("Erro ao obter o peso da balança! Verifique se a balança está ligada e "
                                             "conectada ao computador e se as configurações estão corretas.\n")
                                  + QString::fromUtf8(e.what()) + QStringLiteral("\n") + nomeClasse(e),
                              plat::Icone::Erro);
        return Decimal();
    }
}

QString PerguntaStatusVenda(int status)
{
    switch (status) {
    case situacao::Ativa:
        return QStringLiteral("A mesa ainda não foi aberta, gostaria de abrir a mesa?");
    case situacao::Reservada:
        return QStringLiteral("A mesa encontra-se reservada, gostaria de abrir a mesa mesmo assim?");
    case situacao::PreFechada:
        return QStringLiteral("A mesa já encontra-se fechada, gostaria de reabrir?");
    // The empty text tells the caller that there is nothing to ask for this status.
    default:
        return QString();
    }
}

}  // namespace buscaproduto
