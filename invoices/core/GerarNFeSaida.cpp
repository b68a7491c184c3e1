/*
 * Builds the NF-e document of one outgoing note from the database and holds the queries behind it.
 * GerarNFe reads the note and its company, fills the component's single note section by section
 * and asks the component to generate it at the very end. Each line's amounts come from
 * ItemDocumento and are kept in a list, from which SomarTotais makes the totals, so lines and
 * totals share one source. Missing or invalid register data is refused with an exception.
 * CodigoNumericoNota supplies the stored random code, and DefinirConsultaNotasSaida reuses the
 * note query for a filtered list.
 */
#include "GerarNFeSaida.h"
#include "RegrasNotaSaida.h"

#include <Utilitarios.h>

#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovAuxiliar.h>
#include <vovConversao.h>
#include <vovNFe.h>

#include <Abortar.h>
#include <Relogio.h>
#include <Sql.h>

#include <QRandomGenerator>
#include <QStringList>

namespace notasaida {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// An empty text fails as well, so a company without the code is refused and the message names the
// field. Leading zeros go with the conversion: "01001000" becomes 1001000.
int numeroObrigatorio(const QString& texto, const QString& campo)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw plat::Erro(QStringLiteral("'%1' não é um número válido (%2).").arg(texto, campo));
    return n;
}

// The lenient counterpart of numeroObrigatorio, for customer data: a text that is no number gives
// 0 and no error.
int numeroOuZero(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A code kept as an integer printed with two digits; empty for a null.
QString doisDigitos(const plat::Consulta& q, const QString& campo)
{
    if (q.nulo(campo))
        return QString();
    // So 0 gives "00" and 60 gives "60". The empty text returned for a null is in neither code
    // list, which makes definirCodigo refuse the line.
    return QStringLiteral("%1").arg(q.inteiro(campo), 2, 10, QLatin1Char('0'));
}

// The lists decide what is accepted; the library's converters are called only for a code found
// here. CST codes have two digits and CSOSN codes three, so no code can be in both lists.
const QStringList kCSTs{QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                        QStringLiteral("40"), QStringLiteral("41"), QStringLiteral("45"), QStringLiteral("50"),
                        QStringLiteral("51"), QStringLiteral("60"), QStringLiteral("70"), QStringLiteral("80"),
                        QStringLiteral("81"), QStringLiteral("90")};
const QStringList kCSOSNs{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"), QStringLiteral("201"),
                          QStringLiteral("202"), QStringLiteral("203"), QStringLiteral("300"), QStringLiteral("400"),
                          QStringLiteral("500"), QStringLiteral("900")};
// IPI has its own set: 03 and 49 are valid here, while 60 or 98 are not, unlike in the PIS and
// COFINS check below.
const QStringList kCSTsIPI{QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                           QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("49"), QStringLiteral("50"),
                           QStringLiteral("51"), QStringLiteral("52"), QStringLiteral("53"), QStringLiteral("54"),
                           QStringLiteral("55"), QStringLiteral("99")};

// "01" to "09", "49" to "56", "60" to "67", "70" to "75", "98", "99".
bool cstPisCofinsValido(const QString& c)
{
    // Both characters are checked first because toInt also takes a sign or a blank: "+5" would
    // otherwise count as 5.
    if (c.size() != 2 || !c.at(0).isDigit() || !c.at(1).isDigit())
        return false;
    const int n = c.toInt();
    return (n >= 1 && n <= 9) || (n >= 49 && n <= 56) || (n >= 60 && n <= 67) || (n >= 70 && n <= 75) || n == 98
           || n == 99;
}

// Sets one of the two and leaves the other as it was. The converters' ok flag is not read, since
// the list test has already settled that the code is known.
void definirCodigo(TvovCSTIcms& cst, TvovCSOSNIcms& csosn, const QString& codigo)
{
    bool ok = false;
    if (kCSTs.contains(codigo))
        cst = StrToCSTIcms(ok, codigo);
    else if (kCSOSNs.contains(codigo))
        csosn = StrToCSOSNIcms(ok, codigo);
    else
        throw plat::Erro(QStringLiteral("CST/CSOSN do Produto não cadastrado [") + codigo + QStringLiteral("]."));
}

}  // namespace

// Has no where clause and no order, so that each caller appends its own, using the alias ns. The
// customer is an inner join: a note whose customer is missing yields no row at all. City, CFOP and
// carrier are left joins and may come back null. The dots are stripped from the IBGE code so that
// it reads as a number.
QString SqlNotasSaida()
{
    return QStringLiteral(
        "select ns.id_nota_saida, ns.id_cliente, ns.serie, ns.cfop, ns.valor_total, ns.valor_desconto, "
        "ns.valor_base_icms, ns.valor_icms, ns.valor_base_icms_sub, ns.valor_icms_sub, ns.valor_frete, ns.valor_seguro, "
        "ns.valor_ipi, ns.valor_pis, ns.valor_cofins, ns.valor_despesas, ns.id_situacao, ns.valor_produtos, "
        "ns.data_saida, ns.data_emissao, ns.data_cancelamento, ns.numero, ns.chave_autorizacao, ns.chave_cancelamento, "
        "ns.finalidade, ns.chave_nf_devolvida, ns.info_complementar, ns.numero_fatura, ns.tipo_pagamento, "
        "coalesce(ns.carta_correcao_sequencial, 0) as carta_correcao_sequencial, ns.id_transportador, "
        "ns.transp_numero_volumes, ns.transp_quantidade_volumes, ns.transp_especie, ns.transp_marca, "
        "ns.transp_peso_liquido, ns.transp_peso_bruto, ns.transp_modalidade, ns.transp_placa_numero, "
        "ns.transp_placa_uf, ns.transp_rntc, ns.id_orcamento, "
        "c.cli_002 as nome_cliente, c.cli_004 as cpfcnpj_cliente, c.cli_005 as ie, c.cep_004 as logradouro_cliente, "
        "c.cli_008 as numero_end_cliente, c.cli_009 as complemento_end_cliente, c.cep_003 as bairro_cliente, "
        "c.cidade_desc as municipio_cliente, replace(cid.cid_003, '.', '') as codmunicip_ibge_cliente, "
        "c.uf as estado_cliente, c.tipo_pessoa, c.situacao_ie, c.cep_002 as cep_cliente, c.email as email_cliente, "
        "cf.cfop_descricao, f.nome_fantasia as transp_nome, f.cnpj as transp_cnpj, f.inscricao_estadual as transp_ie, "
        "trim(f.endereco_logradouro) || ' ' || coalesce(f.endereco_numero, '') as transp_endereco, "
        "f.endereco_uf as transp_uf, f.endereco_cidade as transp_cidade, "
        "case ns.id_situacao when 0 then 'EM DIGITAÇÃO' when 2 then 'CANCELADA' when 11 then 'AUTORIZADA' "
        "else cast(ns.id_situacao as text) end as status "
        "from nota_saida ns "
        "join clientes c on c.cli_001 = ns.id_cliente and c.emp_001 = ns.id_empresa "
        "left join cidades cid on cid.cid_001 = c.cid_001 "
        "left join cfop cf on cf.cfop_codigo = ns.cfop "
        "left join fornecedor f on f.id_fornecedor = ns.id_transportador and f.id_empresa = ns.id_empresa");
}

QString OrdemNotasSaida()
{
    return QStringLiteral("order by ns.data_emissao, ns.numero");
}

// Each optional condition is tested twice, once to add its text and once to bind its parameter.
// The two tests must stay alike, or a parameter would be bound that the SQL lacks, or left
// unbound.
void DefinirConsultaNotasSaida(plat::Consulta& q, int id_empresa, const TFiltroNotasSaida& f)
{
    static const char* const colunasData[] = {"ns.data_emissao", "ns.data_saida", "ns.data_cancelamento"};
    // The chosen column goes in as text, taken from the fixed list above with the index held to 0
    // to 2. Filtering by data_cancelamento drops notes that have none, since a comparison with
    // null is not true.
    QString where = QStringLiteral(" where ns.id_empresa = :id_empresa and %1 >= :data_inicio and %1 < :data_fim")
                        .arg(QString::fromLatin1(colunasData[qBound(0, f.coluna_data, 2)]));
    if (f.cliente != 0)
        where += QStringLiteral(" and ns.id_cliente = :id_cliente");
    // State 0 is a real state, so a negative number stands for no filter; for the purpose, where 0
    // is real too, 99 does.
    if (f.situacao >= 0)
        where += QStringLiteral(" and ns.id_situacao = :id_situacao");
    const QString cfop = f.cfop.trimmed();
    if (!cfop.isEmpty())
        where += QStringLiteral(" and ns.cfop = :cfop");
    if (f.finalidade != 99)
        where += QStringLiteral(" and ns.finalidade = :finalidade");
    q.fechar();
    q.definirSQL(SqlNotasSaida() + where + QLatin1Char(' ') + OrdemNotasSaida());
    q.parametro(QStringLiteral("id_empresa"), id_empresa);
    q.parametro(QStringLiteral("data_inicio"), f.inicio);
    // Together with the "<" this takes in the whole last day: with an end of 31 January the limit
    // is 1 February, and a time of 23:59 on the 31st still falls inside.
    q.parametro(QStringLiteral("data_fim"), f.fim.addDays(1));
    if (f.cliente != 0)
        q.parametro(QStringLiteral("id_cliente"), f.cliente);
    if (f.situacao >= 0)
        q.parametro(QStringLiteral("id_situacao"), f.situacao);
    if (!cfop.isEmpty())
        q.parametro(QStringLiteral("cfop"), cfop);
    if (f.finalidade != 99)
        q.parametro(QStringLiteral("finalidade"), f.finalidade);
}

// City and state are inner joins, so a company without either gives no row, which GerarNFe reports
// as such. The postal code loses its punctuation here, "01001-000" becoming "01001000", because
// numeroObrigatorio accepts digits only. A company without a regime comes back as 0.
QString SqlEmpresaNFe()
{
    return QStringLiteral(
        "select e.emp_004 as cnpj, e.emp_005 as ie, e.emp_002 as razao_social, e.emp_003 as nome_fantasia, "
        "e.emp_013 as telefone, e.emp_006 as inscmun, "
        "left(replace(replace(replace(e.cep_002, '-', ''), '.', ''), ' ', ''), 9) as emit_cep, "
        "e.cep_004 as emit_logradouro, e.emp_007 as emit_end_numero, e.emp_008 as emit_end_complemento, "
        "e.cep_003 as emit_bairro, coalesce(e.crt_codigo, 0) as regime, cid.cid_002 as emit_cidade, "
        "replace(cid.cid_003, '.', '') as emit_codmunicip_ibge, est.est_003 as emit_uf, e.serie_nfe "
        "from empresas e join cidades cid on cid.cid_001 = e.cid_001 join estados est on est.est_001 = cid.est_001 "
        "where e.emp_001 = :id_empresa");
}

// The aliqmunicipal, aliqestadual and aliqfederal columns hold amounts, not rates. The rate is the
// product's NCM entry in ibpt, else the company's default, else 0; at 4.5 percent, 3 units of
// 10.00 give 4.5 * 10.00 * 3 * 0.01 = 1.35. The line's own NCM has precedence over the product's
// in ncm_nota. The lpad restores the two-digit form of codes stored as numbers, so 1 reads "01".
QString SqlItensNFe()
{
    return QStringLiteral(
        "select i.*, coalesce(i.ncm, m.ncm) as ncm_nota, lpad(cast(i.cst_ipi as text), 2, '0') as cst_ipi_texto, "
        "lpad(cast(i.cst_pis as text), 2, '0') as cst_pis_texto, lpad(cast(i.cst_cofins as text), 2, '0') as "
        "cst_cofins_texto, m.mat_003 as descricao_material, m.mat_004 as codigo_material, m.gtin, "
        "m.orm_codigo as icms_origem, m.id_setor, u.uni_003 as unidade_material, "
        "round(coalesce((select b.aliqmunicipal from ibpt b where b.ncm = m.ncm limit 1), e.aliqmunicipalpadrao, 0) "
        "* i.valor_unitario * i.quantidade * 0.01, 2) as aliqmunicipal, "
        "round(coalesce((select b.aliqestadual from ibpt b where b.ncm = m.ncm limit 1), e.aliqestadualpadrao, 0) "
        "* i.valor_unitario * i.quantidade * 0.01, 2) as aliqestadual, "
        "round(coalesce((select b.aliqfednacional from ibpt b where b.ncm = m.ncm limit 1), e.aliqfednacionalpadrao, 0) "
        "* i.valor_unitario * i.quantidade * 0.01, 2) as aliqfederal "
        "from nota_saida_item i "
        "left join materiais m on m.mat_001 = i.id_material and m.emp_001 = i.id_empresa "
        "left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001 "
        "join empresas e on e.emp_001 = i.id_empresa "
        "where i.id_nota_saida = :id_nota and i.id_empresa = :id_empresa order by i.item");
}

int SortearCodigoNumerico()
{
    // The bound itself is excluded, so the draw runs from 0 to 99999998 and fits in eight digits.
    return int(QRandomGenerator::global()->bounded(99999999));
}

// Draws a code on every call, but coalesce keeps the one already stored and returns that, so the
// note has the same code each time it is generated. This matters because the code is part of the
// access key. Doing it in one statement lets two simultaneous calls end up with the same code.
int CodigoNumericoNota(int id_nota, int id_empresa, plat::Conexao* conexao)
{
    plat::Consulta q(conexao);
    q.definirSQL(QStringLiteral("update nota_saida set codigo_numerico = coalesce(codigo_numerico, :codigo) "
                                "where id_nota_saida = :id_nota and id_empresa = :id_empresa returning codigo_numerico"));
    q.parametro(QStringLiteral("codigo"), SortearCodigoNumerico());
    q.parametro(QStringLiteral("id_nota"), id_nota);
    q.parametro(QStringLiteral("id_empresa"), id_empresa);
    q.abrir();
    if (q.vazia())
        throw plat::Erro(QStringLiteral("Nota %1 não encontrada.").arg(id_nota));
    return q.inteiro(QStringLiteral("codigo_numerico"));
}

// The order matters: the recipient check, the item loop and the totals each rely on values read
// before them. An exception after the list was cleared leaves a partly filled note in the
// component, which must not be sent.
void GerarNFe(TVOZaNFe& nfe, int id_nota, int id_empresa, int cNF, plat::Conexao* conexao)
{
    plat::Consulta n(conexao);
    n.definirSQL(SqlNotasSaida() + QStringLiteral(" where ns.id_nota_saida = :id_nota and ns.id_empresa = :id_empresa"));
    n.parametro(QStringLiteral("id_nota"), id_nota);
    n.parametro(QStringLiteral("id_empresa"), id_empresa);
    n.abrir();
    // Also the outcome when the note exists but its customer does not, because of the inner join
    // in SqlNotasSaida.
    if (n.vazia())
        throw plat::Erro(QStringLiteral("Nota %1 não encontrada.").arg(id_nota));
    plat::Consulta e(conexao);
    e.definirSQL(SqlEmpresaNFe());
    e.parametro(QStringLiteral("id_empresa"), id_empresa);
    e.abrir();
    if (e.vazia())
        throw plat::Erro(QStringLiteral("Empresa %1 sem cidade ou estado cadastrado.").arg(id_empresa));

    // 1.
    nfe.NotasFiscais().Clear();
    // The list was just emptied, so the generation at the end works on this one note and not on
    // those of an earlier call.
    NotaFiscal& nota = *nfe.NotasFiscais().Add();
    TNFe& d = nota.NFe();
    // One reading of the clock, so issue and exit times agree exactly.
    const QDateTime agora = plat::Agora();
    const int finalidade = n.inteiro(QStringLiteral("finalidade"));
    const QString ufEmit = e.texto(QStringLiteral("emit_uf"));
    const QString ufDest = n.texto(QStringLiteral("estado_cliente"));
    // Used twice: for the issuer's CRT, where 1 to 3 become the ordinals 0 to 2, and for the
    // items, where 3 selects the cst column and other values the csosn column.
    const int regime = e.inteiro(QStringLiteral("regime"));

    // 2. Identification.
    TIde& ide = d.Ide;
    // Read together with finNFe below: 7 is an entry and a return, 8 an entry of the normal kind,
    // 3 a return that is an exit, and the remaining purposes are normal exits.
    ide.tpNF = (finalidade == 7 || finalidade == 8) ? tnEntrada : tnSaida;
    ide.cNF = cNF == 0 ? -2 : cNF;
    // The layout allows 60 characters for this field, and a CFOP description can be longer.
    ide.natOp = n.texto(QStringLiteral("cfop_descricao")).left(60);
    ide.indPag = n.inteiro(QStringLiteral("tipo_pagamento")) == 1 ? ipPrazo : ipVista;
    ide.modelo = 55;
    ide.serie = n.inteiro(QStringLiteral("serie"));
    ide.nNF = n.inteiro(QStringLiteral("numero"));
    ide.dEmi = agora;
    ide.dSaiEnt = agora;
    ide.hSaiEnt = agora;
    ide.tpEmis = nfe.Configuracoes().Geral().FormaEmissao();
    ide.tpAmb = nfe.Configuracoes().WebServices().Ambiente();
    ide.verProc = VersaoArquivoPrograma();
    ide.cUF = SiglaUFToCodigoIBGE(ufEmit);
    ide.cMunFG = numeroObrigatorio(e.texto(QStringLiteral("emit_codmunicip_ibge")), QStringLiteral("código IBGE da cidade da empresa"));
    ide.finNFe = (finalidade == 3 || finalidade == 7) ? fnDevolucao : fnNormal;
    // A component without a DANFE keeps the document's default print type.
    if (nfe.DANFE())
        ide.tpImp = nfe.DANFE()->TipoDANFE;
    ide.indFinal = cfConsumidorFinal;
    // Same state in any letter case is internal, "EX" is abroad, and what is left is interstate:
    // SP to sp is internal, SP to RJ interstate. A customer with a null state lands in the last
    // branch but is refused further down.
    if (ufEmit.compare(ufDest, Qt::CaseInsensitive) == 0)
        ide.idDest = doInterna;
    else if (ufDest.compare(QLatin1String("EX"), Qt::CaseInsensitive) == 0)
        ide.idDest = doExterior;
    else
        ide.idDest = doInterestadual;

    // 3. Issuer.
    TEmit& emi = d.Emit;
    emi.CNPJCPF = e.texto(QStringLiteral("cnpj"));
    emi.IE = e.texto(QStringLiteral("ie"));
    emi.xNome = e.texto(QStringLiteral("razao_social"));
    emi.xFant = e.texto(QStringLiteral("nome_fantasia"));
    emi.IEST.clear();
    emi.IM.clear();
    emi.CNAE.clear();
    // A company without a regime keeps the document's default (normal regime).
    if (regime >= 1 && regime <= 3)
        emi.CRT = static_cast<TvovCRT>(regime - 1);
    emi.EnderEmit.fone = e.texto(QStringLiteral("telefone"));
    emi.EnderEmit.CEP = numeroObrigatorio(e.texto(QStringLiteral("emit_cep")), QStringLiteral("CEP da empresa"));
    emi.EnderEmit.xLgr = e.texto(QStringLiteral("emit_logradouro"));
    emi.EnderEmit.nro = e.texto(QStringLiteral("emit_end_numero"));
    emi.EnderEmit.xCpl = e.texto(QStringLiteral("emit_end_complemento"));
    emi.EnderEmit.xBairro = e.texto(QStringLiteral("emit_bairro"));
    // The issuer's city, already converted and checked for the place of the taxable event.
    emi.EnderEmit.cMun = ide.cMunFG;
    emi.EnderEmit.xMun = e.texto(QStringLiteral("emit_cidade"));
    emi.EnderEmit.UF = ufEmit;
    emi.EnderEmit.cPais = 1058;
    emi.EnderEmit.xPais = QStringLiteral("BRASIL");

    // 4. Recipient.
    TDest& de = d.Dest;
    const QString situacaoIE = n.texto(QStringLiteral("situacao_ie"));
    // The registration number is sent for "C" alone. For "I" and the other values it is cleared,
    // so a number left in the customer's record does not contradict the indicator.
    if (situacaoIE == QLatin1String("C")) {
        de.IE = n.texto(QStringLiteral("ie"));
        de.indIEDest = inContribuinte;
    } else {
        de.IE.clear();
        de.indIEDest = situacaoIE == QLatin1String("I") ? inIsento : inNaoContribuinte;
    }
    de.CNPJCPF = n.texto(QStringLiteral("cpfcnpj_cliente"));
    de.ISUF.clear();
    de.xNome = n.texto(QStringLiteral("nome_cliente"));
    const struct {
        const char* campo;
        const char* texto;
    } kEndereco[] = {{"logradouro_cliente", "- Logradouro não informado"},
                     {"numero_end_cliente", "- Número não informado"},
                     {"bairro_cliente", "- Bairro não informado"},
                     {"codmunicip_ibge_cliente", "- Código IBGE do municio não informado"},
                     {"municipio_cliente", "- Município não informado"},
                     {"estado_cliente", "- Estado não informado"}};
    // Gathered over the whole table, so the user sees all missing fields in one message and not
    // one per attempt. The complement is not in the table and may be absent. The IBGE code is also
    // null when the customer's city was not found by the left join.
    QString faltas;
    for (const auto& k : kEndereco)
        if (n.nulo(QString::fromLatin1(k.campo)))
            faltas += QString::fromUtf8(k.texto) + kCRLF;
    if (!faltas.isEmpty())
        throw plat::Erro(QStringLiteral("Dados de endereço do cliente inválidos ou insuficientes:") + kCRLF + faltas);
    de.EnderDest.fone.clear();
    de.EnderDest.xLgr = n.texto(QStringLiteral("logradouro_cliente"));
    de.EnderDest.nro = n.texto(QStringLiteral("numero_end_cliente"));
    de.EnderDest.xCpl = n.texto(QStringLiteral("complemento_end_cliente"));
    de.EnderDest.xBairro = n.texto(QStringLiteral("bairro_cliente"));
    de.EnderDest.cMun = numeroOuZero(n.texto(QStringLiteral("codmunicip_ibge_cliente")));
    de.EnderDest.xMun = n.texto(QStringLiteral("municipio_cliente"));
    de.EnderDest.UF = ufDest;
    de.EnderDest.cPais = 1058;
    de.EnderDest.xPais = QStringLiteral("BRASIL");
    // The customer's code as the register keeps it ("01001-000"); one not of eight digits is left out of
    // the optional field rather than sent as another code.
    const QString cepCliente = SoDigitos(n.texto(QStringLiteral("cep_cliente")));
    // For example "01001-000" leaves "01001000" and is sent as 1001000, while "1001" has four
    // digits and gives 0.
    de.EnderDest.CEP = cepCliente.size() == 8 ? numeroOuZero(cepCliente) : 0;

    // 5. Items.
    plat::Consulta it(conexao);
    it.definirSQL(SqlItensNFe());
    it.parametro(QStringLiteral("id_nota"), id_nota);
    it.parametro(QStringLiteral("id_empresa"), id_empresa);
    it.abrir();
    plat::Decimal totalTributos;
    QList<TItemDocumento> documento;
    for (it.primeiro(); !it.fim(); it.proximo()) {
        // The line's amounts are worked out once. The same x fills this line and, through
        // documento, the totals in step 6; recomputing an amount here could make the two differ by
        // a rounding.
        const TItemDocumento x = ItemDocumento(it, regime);
        documento << x;
        TDetCollectionItem* det = d.Det.New();
        TProd& p = det->Prod;
        p.nItem = it.inteiro(QStringLiteral("item"));
        p.cProd = it.texto(QStringLiteral("codigo_material"));
        // The GTIN column is of fixed width: its blanks are no digits.
        const QString gtin = it.texto(QStringLiteral("gtin")).trimmed();
        // A code of another length, or none, is replaced by the literal that the layout defines
        // for products without a GTIN.
        p.cEAN = gtin.size() == 13 ? gtin : QStringLiteral("SEM GTIN");
        p.cEANTrib = p.cEAN;
        p.xProd = it.texto(QStringLiteral("descricao_material"));
        p.NCM = it.texto(QStringLiteral("ncm_nota"));
        p.EXTIPI.clear();
        p.CFOP = it.texto(QStringLiteral("cfop"));
        p.uCom = it.texto(QStringLiteral("unidade"));
        // The taxable unit, quantity and price repeat the commercial ones; no conversion between
        // units takes place.
        p.uTrib = p.uCom;
        p.qCom = it.decimal(QStringLiteral("quantidade"));
        p.qTrib = p.qCom;
        // The unit price goes over as a double, while the line's value below stays the Decimal
        // from ItemDocumento and is not multiplied again from this price.
        p.vUnCom = it.decimal(QStringLiteral("valor_unitario")).paraDouble();
        p.vUnTrib = p.vUnCom;
        p.vProd = x.vProd;
        p.vOutro = x.vOutro;
        p.vFrete = x.vFrete;
        p.vSeg = x.vSeg;
        p.vDesc = x.vDesc;
        p.CEST = it.texto(QStringLiteral("cest"));
        det->infAdProd = it.texto(QStringLiteral("complemento_descricao"));

        TImposto& imp = det->Imposto;
        const QString origem = it.nulo(QStringLiteral("icms_origem")) ? QString() : it.texto(QStringLiteral("icms_origem"));
        // A null was turned into an empty text, so the length test refuses it too. The cast below
        // relies on this check: it takes the digit 0 to 8 straight as the enumeration's ordinal.
        if (origem.size() != 1 || origem.at(0) < QLatin1Char('0') || origem.at(0) > QLatin1Char('8'))
            throw plat::Erro(QStringLiteral("Origem do Produto não cadastrada [") + origem + QStringLiteral("]."));
        imp.ICMS.orig = static_cast<TvovOrigemMercadoria>(origem.toInt());
        // A null in the chosen column gives an empty code, and the next call then throws with "[]"
        // in the message.
        const QString codigo = regime == 3 ? doisDigitos(it, QStringLiteral("cst"))
                                           : (it.nulo(QStringLiteral("csosn")) ? QString() : it.texto(QStringLiteral("csosn")));
        definirCodigo(imp.ICMS.CST, imp.ICMS.CSOSN, codigo);
        // Only what the code's group has a place for: the local rule check and the DANFE read the model.
        imp.ICMS.modBC = dbiValorOperacao;
        imp.ICMS.vBC = x.vBC;
        imp.ICMS.pRedBC = x.pRedBC;
        imp.ICMS.pICMS = x.pICMS;
        imp.ICMS.vICMS = x.vICMS;
        imp.ICMS.pCredSN = x.pCredSN;
        imp.ICMS.vCredICMSSN = x.vCredICMSSN;
        imp.ICMS.modBCST = dbisMargemValorAgregado;
        imp.ICMS.pMVAST = x.pMVAST;
        imp.ICMS.pRedBCST = plat::Decimal();
        imp.ICMS.vBCST = x.vBCST;
        imp.ICMS.pICMSST = x.pICMSST;
        imp.ICMS.vICMSST = x.vICMSST;
        imp.ICMS.vBCSTRet = x.vBCSTRet;
        imp.ICMS.pST = x.pST;
        imp.ICMS.vICMSSTRet = x.vICMSSTRet;
        imp.ICMSUFDest = TICMSUFDest();

        // The converters below require this flag, but it is not examined: the list or range test
        // ahead of each conversion does the refusing.
        bool ok = false;
        const QString cstIpi = it.texto(QStringLiteral("cst_ipi_texto"));
        if (!kCSTsIPI.contains(cstIpi))
            throw plat::Erro(QStringLiteral("IPI CST do Produto não cadastrado [") + cstIpi + QStringLiteral("]."));
        imp.IPI.CST = StrToCstIpi(ok, cstIpi);
        imp.IPI.vBC = it.decimal(QStringLiteral("valor_base_pis_cofins"));
        imp.IPI.pIPI = it.decimal(QStringLiteral("ipi_aliq"));
        imp.IPI.vIPI = x.vIPI;

        const QString cstPis = it.texto(QStringLiteral("cst_pis_texto"));
        // The text comes padded from SqlItensNFe, so a stored 1 arrives as "01" and passes; 10 or
        // 57 lie in the gaps between the ranges and are refused.
        if (!cstPisCofinsValido(cstPis))
            throw plat::Erro(QStringLiteral("PIS CST do Produto não cadastrado [") + cstPis + QStringLiteral("]."));
        imp.PIS.CST = StrToCstPis(ok, cstPis);
        imp.PIS.vBC = it.decimal(QStringLiteral("valor_base_pis_cofins"));
        imp.PIS.pPIS = it.decimal(QStringLiteral("pis_aliq"));
        imp.PIS.vPIS = x.vPIS;
        imp.PIS.qBCProd = plat::Decimal();
        imp.PIS.vAliqProd = plat::Decimal();
        imp.PISST = TPISST();

        const QString cstCofins = it.texto(QStringLiteral("cst_cofins_texto"));
        if (!cstPisCofinsValido(cstCofins))
            throw plat::Erro(QStringLiteral("COFINS CST do Produto não cadastrado [") + cstCofins + QStringLiteral("]."));
        imp.COFINS.CST = StrToCstCofins(ok, cstCofins);
        imp.COFINS.vBC = it.decimal(QStringLiteral("valor_base_pis_cofins"));
        imp.COFINS.pCOFINS = it.decimal(QStringLiteral("cofins_aliq"));
        imp.COFINS.vCOFINS = x.vCOFINS;
        imp.COFINS.qBCProd = plat::Decimal();
        imp.COFINS.vAliqProd = plat::Decimal();
        imp.COFINSST = TCOFINSST();

        // The three columns are amounts already rounded to cents by the query, so they are simply
        // added: 1.35 + 0.90 + 2.10 gives 4.35.
        imp.vTotTrib = it.decimal(QStringLiteral("aliqmunicipal")) + it.decimal(QStringLiteral("aliqestadual"))
                       + it.decimal(QStringLiteral("aliqfederal"));
        totalTributos += imp.vTotTrib;

        // The fuel data is filled only for a code that is a number. An empty or non-numeric one
        // leaves it at its default, and the line goes on as an ordinary product.
        const QString anp = it.texto(QStringLiteral("codigo_anp")).trimmed();
        if (!anp.isEmpty()) {
            bool numero = false;
            const int cod = anp.toInt(&numero);
            if (numero) {
                p.comb.cProdANP = cod;
                p.comb.UFcons = ufDest;
            }
        }
    }

    // 6. Totals: the sums of the items just made (the header holds the same when its totals are
    // fresh), so the document agrees with itself whatever the row says.
    const TTotaisNota somas =
        SomarTotais(documento, n.decimal(QStringLiteral("valor_frete")), n.decimal(QStringLiteral("valor_seguro")));
    // Freight and insurance are the two amounts given to SomarTotais from the note's header; the
    // others it derives from the lines collected above.
    TICMSTot& t = d.Total.ICMSTot;
    t.vBC = somas.valor_base_icms;
    t.vICMS = somas.valor_icms;
    t.vBCST = somas.valor_base_icms_sub;
    t.vST = somas.valor_icms_sub;
    t.vProd = somas.valor_produtos;
    t.vFrete = somas.valor_frete;
    t.vSeg = somas.valor_seguro;
    t.vDesc = somas.valor_desconto;
    t.vII = plat::Decimal();
    t.vIPI = somas.valor_ipi;
    t.vPIS = somas.valor_pis;
    t.vCOFINS = somas.valor_cofins;
    t.vOutro = somas.valor_despesas;
    t.vNF = somas.valor_total;
    // Added up in the item loop, since it is not among the sums of SomarTotais.
    t.vTotTrib = totalTributos;
    t.vFCPUFDest = t.vICMSUFDest = t.vICMSUFRemet = plat::Decimal();

    // 7. Referenced documents.
    plat::Consulta r(conexao);
    r.definirSQL(QStringLiteral("select item, tipo_doc, chave_nfe, numero_ecf, numero_cupom_ecf from "
                                "nota_saida_doc_referenciado where id_nota_saida = :id_nota and id_empresa = :id_empresa "
                                "order by item"));
    r.parametro(QStringLiteral("id_nota"), id_nota);
    r.parametro(QStringLiteral("id_empresa"), id_empresa);
    r.abrir();
    for (r.primeiro(); !r.fim(); r.proximo()) {
        TNFrefCollectionItem* ref = ide.NFref.New();
        // Each type other than "NFE" is written as a fiscal printer receipt, identified by the
        // printer's number and the receipt's number. A new document type would need its own branch
        // here.
        if (r.texto(QStringLiteral("tipo_doc")) == QLatin1String("NFE")) {
            ref->refNFe = r.texto(QStringLiteral("chave_nfe"));
        } else {
            ref->RefECF.modelo = ECFModRef2D;
            ref->RefECF.nECF = r.texto(QStringLiteral("numero_ecf"));
            ref->RefECF.nCOO = r.texto(QStringLiteral("numero_cupom_ecf"));
        }
    }

    // 8. Transport.
    TTransp& tr = d.Transp;
    // A value outside 0 to 2 counts as no freight.
    switch (n.inteiro(QStringLiteral("transp_modalidade"))) {
    case 0: tr.modFrete = mfContaEmitente; break;
    case 1: tr.modFrete = mfContaDestinatario; break;
    case 2: tr.modFrete = mfContaTerceiros; break;
    default: tr.modFrete = mfSemFrete; break;
    }
    // These columns come from the left join on the carrier, so a note without one has no values
    // here. The vehicle's plate, state and RNTC further down are columns of the note itself and do
    // not depend on the carrier's record.
    tr.Transporta.CNPJCPF = n.texto(QStringLiteral("transp_cnpj"));
    tr.Transporta.xNome = n.texto(QStringLiteral("transp_nome"));
    tr.Transporta.IE = n.texto(QStringLiteral("transp_ie"));
    tr.Transporta.xEnder = n.texto(QStringLiteral("transp_endereco"));
    tr.Transporta.xMun = n.texto(QStringLiteral("transp_cidade"));
    tr.Transporta.UF = n.texto(QStringLiteral("transp_uf"));
    TVolCollectionItem* vol = tr.Vol.New();
    vol->qVol = n.inteiro(QStringLiteral("transp_quantidade_volumes"));
    vol->esp = n.texto(QStringLiteral("transp_especie"));
    vol->marca = n.texto(QStringLiteral("transp_marca"));
    vol->nVol = n.texto(QStringLiteral("transp_numero_volumes"));
    vol->pesoL = n.decimal(QStringLiteral("transp_peso_liquido"));
    vol->pesoB = n.decimal(QStringLiteral("transp_peso_bruto"));
    tr.veicTransp.placa = n.texto(QStringLiteral("transp_placa_numero"));
    tr.veicTransp.UF = n.texto(QStringLiteral("transp_placa_uf"));
    tr.veicTransp.RNTC = n.texto(QStringLiteral("transp_rntc"));

    // 9. Billing.
    if (!n.nulo(QStringLiteral("numero_fatura"))) {
        d.Cobr.Fat.nFat = n.texto(QStringLiteral("numero_fatura"));
        // The invoice carries no discount of its own, so the original and the net value are both
        // the document total from step 6 and not the total stored in the header.
        d.Cobr.Fat.vOrig = t.vNF;
        d.Cobr.Fat.vDesc = plat::Decimal();
        d.Cobr.Fat.vLiq = t.vNF;
    }

    // 10. Instalments and payment.
    plat::Consulta dup(conexao);
    dup.definirSQL(QStringLiteral("select * from nota_saida_duplicata where id_nota_saida = :id_nota and "
                                  "id_empresa = :id_empresa order by item"));
    dup.parametro(QStringLiteral("id_nota"), id_nota);
    dup.parametro(QStringLiteral("id_empresa"), id_empresa);
    dup.abrir();
    // The payment group has to be present in layout 4.00 even when nothing is to be paid, so a
    // note without instalments gets one entry saying so. The loop below then has no rows to run
    // over.
    if (dup.vazia()) {
        TpagCollectionItem* pg = d.pag.New();
        pg->indPag = ipNenhum;
        pg->tPag = fpSemPagamento;
    }
    for (dup.primeiro(); !dup.fim(); dup.proximo()) {
        TDupCollectionItem* du = d.Cobr.Dup.New();
        du->nDup = dup.texto(QStringLiteral("numero_duplicata"));
        // The column holds a date only; midnight completes it for the field's date and time type.
        du->dVenc = QDateTime(dup.data(QStringLiteral("data_vencimento")), QTime(0, 0));
        du->vDup = dup.decimal(QStringLiteral("valor"));
        // Each instalment also gets a payment entry of the same value, so the payments add up to
        // the instalments.
        TpagCollectionItem* pg = d.pag.New();
        pg->tPag = fpOutro;
        pg->vPag = dup.decimal(QStringLiteral("valor"));
    }

    // 11. Additional information.
    d.InfAdic.infCpl = n.texto(QStringLiteral("info_complementar"));
    d.InfAdic.infAdFisco.clear();
    d.exporta.UFSaidaPais.clear();
    d.exporta.xLocExporta.clear();
    d.compra.xNEmp.clear();
    d.compra.xPed.clear();
    d.compra.xCont.clear();

    // 12.
    nfe.NotasFiscais().GerarNFe();
}

}  // namespace notasaida
