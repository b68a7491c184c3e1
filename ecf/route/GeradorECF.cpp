#include "GeradorECF.h"

#include <VOZaDevice.h>
#include <VOZaECFDadosRZ.h>

#include <ConfigArquivo.h>
#include <Projeto.h>

#include <PastaPrograma.h>
#include <Sql.h>

namespace {

const QString kErroCupomTEFAberto = QStringLiteral("O cupom fiscal não foi fechado pela operação TEF.");

// The codes sold without a rate of the printer's table: exempt, not taxed, tax already collected.
QString AliquotaSemTabela(const QString& cstCsosn)
{
    if (cstCsosn == QLatin1String("40") || cstCsosn == QLatin1String("400"))
        return QStringLiteral("II");
    if (cstCsosn == QLatin1String("41") || cstCsosn == QLatin1String("300"))
        return QStringLiteral("NN");
    if (cstCsosn == QLatin1String("60") || cstCsosn == QLatin1String("500"))
        return QStringLiteral("FF");
    return QString();
}

// An item's approximate tax, to the cent with halves up, as the other fiscal documents round it.
plat::Decimal Imposto(const plat::Decimal& aliquota, const plat::Decimal& total)
{
    return (aliquota * total).dividido(plat::Decimal(100), 2, plat::Decimal::Arredondamento::MeioParaCima);
}

}  // namespace

QString ArquivoConfiguracaoECF()
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
}

TECF::TECF(const QString& arquivoConfig, QObject* AOwner) : TVOZaECF(AOwner)
{
    const QString arquivo = arquivoConfig.isEmpty() ? ArquivoConfiguracaoECF() : arquivoConfig;
    const auto texto = [&](const char* chave, const char* padrao) {
        return LerConfigTexto(QString::fromLatin1(chave), arquivo, QString::fromLatin1(padrao));
    };
    const auto inteiro = [&](const char* chave) { return LerConfigInteiro(QString::fromLatin1(chave), arquivo, 0); };
    const auto logico = [&](const char* chave) { return LerConfigLogico(QString::fromLatin1(chave), arquivo, false); };

    SetPorta(texto("CBECFPORTA", ""));
    SetModelo(TVOZaECFModelo(inteiro("CBECFMODELO")));
    Device()->SetBaud(texto("CBECFBAUD", "9600").toInt());
    Device()->SetData(texto("CBECFDATABITS", "8").toInt());
    Device()->SetParity(TVOZaSerialParity(inteiro("CBECFPARITY")));
    Device()->SetStop(TVOZaSerialStop(inteiro("CBECFSTOPBITS")));
    Device()->SetHandShake(TVOZaHandShake(inteiro("CBECFHANDSHAKING")));
    SetReTentar(logico("CKECFTENTARNOVAMENTE"));
    SetBloqueiaMouseTeclado(false);
    SetExibeMensagem(logico("ckECFExibeMsg"));
    SetArredondaPorQtd(logico("ckECFArredondaPorQtd"));
    SetArredondaItemMFD(logico("ckECFArredondamentoItemMFD"));
    SetTimeOut(inteiro("edECFTimeOut"));
    SetIntervaloAposComando(inteiro("edECFIntervaloAposComando"));
    SetMaxLinhasBuffer(inteiro("edECFLinBuf"));
    SetPaginaDeCodigo(quint16(inteiro("edECFPaginaCodigo")));
    SetMsgTrabalhando(texto("edECFMsgTrabalhando", ""));
    SetMsgAguarde(texto("edECFMsgAguarde", ""));
    forma_pag_duas_casas = logico("ckECFindiceFormaPagDuasCasas");

    Ativar();
}

GerarECF::GerarECF(plat::Conexao* conexao, const QString& arquivoConfig)
    : m_conexao(conexao), m_arquivoConfig(arquivoConfig.isEmpty() ? ArquivoConfiguracaoECF() : arquivoConfig)
{
    try {
        FVOZaECF = std::make_unique<TECF>(m_arquivoConfig);
        FVOZaTef = std::make_unique<TTEF>(m_arquivoConfig);
        LigarEventosTEF();
    } catch (const std::exception& e) {
        mensagem = QString::fromUtf8(e.what());
        throw;
    }
    // Whatever drives the printer (this route or the TEF component through the handlers), the
    // component tells when a receipt was really closed or cancelled.
    FVOZaECF->OnDepoisFechaCupom = [this](const QString&, int) { m_cupomFechado = true; };
    FVOZaECF->OnDepoisCancelaCupom = [this](TVOZaECF*) { m_cupomCancelado = true; };
}

GerarECF::~GerarECF()
{
    FVOZaTef.reset();
    if (FVOZaECF && FVOZaECF->Ativo()) {
        try {
            FVOZaECF->Desativar();
        } catch (...) {
        }
    }
}

plat::Conexao& GerarECF::conexao() const
{
    return *plat::Conexao::ouPrincipal(m_conexao);
}

void GerarECF::CarregarDadosVenda(plat::Consulta& cabecalho, plat::Consulta& itens, plat::Consulta& pagamentos)
{
    cabecalho.definirSQL(QStringLiteral(R"(SELECT coalesce(nullif(trim(EV.VEN_CPFCONSUM), ''), c.cli_004) AS CpfCnpjCliente,
       coalesce(nullif(trim(v.nome_cliente), ''), c.cli_002) AS Cliente, ES.EST_003 AS EMIT_UF,
       c.cep_004 AS logradouro, c.cli_008 AS numero, c.cep_003 AS bairro,
       coalesce(c.cidade_desc, CC.CID_002) AS municipio, c.uf AS estado,
       COALESCE(EM.CRT_CODIGO, 0) AS Regime, EV.ENC_007 AS Descto, EV.ENC_006 AS Acresc
  FROM VENDA V
  JOIN ENCERRAVENDA EV ON (EV.VEN_001 = V.VEN_001) AND (EV.EMP_001 = V.EMP_001)
  JOIN EMPRESAS EM ON (EM.EMP_001 = V.EMP_001)
  LEFT JOIN CIDADES CE ON (CE.CID_001 = EM.CID_001)
  LEFT JOIN ESTADOS ES ON (ES.EST_001 = CE.EST_001)
  LEFT JOIN CLIENTES c ON (c.cli_001 = v.cli_001) AND (c.emp_001 = v.emp_001)
  LEFT JOIN CIDADES CC ON (CC.CID_001 = c.cid_001)
 WHERE V.VEN_001 = :VENDA
   AND V.EMP_001 = :EMPRESA)"));
    // The tax-estimate rates come from the ibpt row of the product's NCM (its unique index), else
    // the company's defaults.
    itens.definirSQL(QStringLiteral(R"(SELECT M.MAT_001 AS codigo, M.MAT_003 AS descricao, U.UNI_003 AS Unidade,
       I.ITE_002 AS Quant, round(I.ITE_005 / nullif(I.ITE_002, 0), 3) AS Unitario, I.ITE_005 AS Total,
       M.CST_CONSUMIDOR AS ICMS_CST, M.CSO_CODIGO AS ICMS_CSOSN, M.ICMS AS ICMS_Perc,
       coalesce(T.ALIQMUNICIPAL, E.ALIQMUNICIPALPADRAO, 0) AS ALIQMUNICIPAL,
       coalesce(T.ALIQESTADUAL, E.ALIQESTADUALPADRAO, 0) AS ALIQESTADUAL,
       coalesce(T.ALIQFEDNACIONAL, E.ALIQFEDNACIONALPADRAO, 0) AS ALIQFEDERAL
  FROM VENDAITEM I
  JOIN EMPRESAS E ON E.EMP_001 = I.EMP_001
  JOIN MATERIAIS M ON (M.MAT_001 = I.MAT_001) AND (M.EMP_001 = I.EMP_001)
  JOIN UNIDADES U ON (U.UNI_001 = M.UNI_001) AND (U.EMP_001 = M.EMP_001)
  LEFT JOIN IBPT T ON T.NCM = M.NCM
 WHERE I.VEN_001 = :VENDA
   AND I.SIT_001 NOT IN (0,1,2,3)
   AND I.EMP_001 = :EMPRESA
 ORDER BY I.ITE_001)"));
    // Card (TEF) payments last: the TEF component closes the receipt once the cards cover the rest.
    pagamentos.definirSQL(QStringLiteral(R"(SELECT CASE WHEN F.B_TEF THEN 1 ELSE 0 END AS ORDEM_TEF,
       (P.ITE_003 + coalesce(P.troco_dinheiro, 0)) AS Valor, P.ITE_001 AS nPagto, F.CODIGO_ECF,
       F.FOR_002 AS descricao_forma, F.B_TEF
  FROM ENCERRAVENDA EV
  JOIN ENCERRAVENDAITEM P ON (P.ENC_001 = EV.ENC_001) AND (P.EMP_001 = EV.EMP_001)
  JOIN FORMAPGTO F ON (F.EMP_001 = P.EMP_001) AND (F.FOR_001 = P.id_formapgto)
 WHERE EV.VEN_001 = :VENDA
   AND EV.EMP_001 = :EMPRESA
 ORDER BY 1, P.ITE_001)"));
    for (plat::Consulta* q : {&cabecalho, &itens, &pagamentos}) {
        q->parametro(QStringLiteral("VENDA"), id_venda);
        q->parametro(QStringLiteral("EMPRESA"), id_empresa);
        q->reutilizarPlano();
    }
    plat::Consulta::abrirJuntas({&cabecalho, &itens, &pagamentos});
}

void GerarECF::PrepararVenda(plat::Consulta& c, plat::Consulta& i, plat::Consulta& p)
{
    dest_CNPJCPF = c.texto(QStringLiteral("cpfcnpjcliente")).trimmed();
    dest_Nome = c.texto(QStringLiteral("cliente")).trimmed();
    emit_uf = c.texto(QStringLiteral("emit_uf")).trimmed().toUpper();
    logradouro = c.texto(QStringLiteral("logradouro"));
    numero = c.texto(QStringLiteral("numero"));
    bairro = c.texto(QStringLiteral("bairro"));
    municipio = c.texto(QStringLiteral("municipio"));
    estado = c.texto(QStringLiteral("estado"));
    const int regime = c.inteiro(QStringLiteral("regime"));
    plat::Decimal desconto = c.decimal(QStringLiteral("descto")).arredondado(2);
    plat::Decimal acrescimo = c.decimal(QStringLiteral("acresc")).arredondado(2);
    if (desconto.sinal() > 0 && acrescimo.sinal() > 0) {
        if (desconto >= acrescimo) {
            desconto -= acrescimo;
            acrescimo = plat::Decimal();
        } else {
            acrescimo -= desconto;
            desconto = plat::Decimal();
        }
    }
    lr_TotalEstadual = lr_TotalMunicipal = lr_TotalFederal = plat::Decimal();
    for (i.primeiro(); !i.fim(); i.proximo()) {
        const plat::Decimal total = i.decimal(QStringLiteral("total")).arredondado(2);
        lr_TotalEstadual += Imposto(i.decimal(QStringLiteral("aliqestadual")), total);
        lr_TotalMunicipal += Imposto(i.decimal(QStringLiteral("aliqmunicipal")), total);
        lr_TotalFederal += Imposto(i.decimal(QStringLiteral("aliqfederal")), total);
        const QString cstCsosn = regime == 3 ? QStringLiteral("%1").arg(i.inteiro(QStringLiteral("icms_cst")), 2, 10, QLatin1Char('0'))
                                             : i.texto(QStringLiteral("icms_csosn"));
        addProduto(i.texto(QStringLiteral("codigo")), i.texto(QStringLiteral("descricao")), i.texto(QStringLiteral("unidade")),
                   i.decimal(QStringLiteral("quant")).arredondado(4), i.decimal(QStringLiteral("unitario")).arredondado(3), total,
                   cstCsosn, i.decimal(QStringLiteral("icms_perc")).arredondado(2));
    }
    totalDesconto = desconto;
    totalAcrescimo = acrescimo;
    for (p.primeiro(); !p.fim(); p.proximo()) {
        const int indice = p.inteiro(QStringLiteral("codigo_ecf"));
        const QString codigo = FVOZaECF->forma_pag_duas_casas ? QStringLiteral("%1").arg(indice, 2, 10, QLatin1Char('0'))
                                                              : QString::number(indice);
        addFormasPagto(p.decimal(QStringLiteral("valor")).arredondado(2), codigo, p.texto(QStringLiteral("descricao_forma")),
                       p.logico(QStringLiteral("b_tef")), p.inteiro(QStringLiteral("npagto")));
    }
}

bool GerarECF::addProduto(const QString& codigo, const QString& descricao, const QString& unidade,
                          const plat::Decimal& quantidade, const plat::Decimal& unitario, const plat::Decimal& total,
                          const QString& ICMS_CSTCSOSN, const plat::Decimal& ICMS_Perc)
{
    aProdutos.push_back({codigo, descricao, unidade, quantidade, unitario, total, ICMS_CSTCSOSN, ICMS_Perc});
    return true;
}

bool GerarECF::addFormasPagto(const plat::Decimal& valor, const QString& codigoECF, const QString& descricao,
                              bool usa_tef, int numero_pag)
{
    aPagto.push_back({valor, codigoECF, descricao, usa_tef, numero_pag});
    return true;
}

bool GerarECF::VerificaAliquotasCadastradas(QString& mensagem)
{
    mensagem.clear();
    for (const Produto& p : aProdutos) {
        if (!AliquotaSemTabela(p.ICMS_CSTCSOSN).isEmpty())
            continue;
        if (FVOZaECF->AchaICMSAliquota(p.ICMS_Perc, QLatin1Char(' ')))
            continue;
        if (!mensagem.isEmpty())
            mensagem += QStringLiteral("\r\n");
        mensagem += QStringLiteral("Aliquota %1 do produto %2 não encontrada no ECF!").arg(p.ICMS_Perc.paraTextoBrasil(2, false), p.descricao);
    }
    return mensagem.isEmpty();
}

bool GerarECF::VerificaFormasPagamentoCadastradas(QString& mensagem)
{
    mensagem.clear();
    for (const FormaPagto& p : aPagto) {
        if (FVOZaECF->AchaFPGIndice(p.codigoECF))
            continue;
        if (!mensagem.isEmpty())
            mensagem += QStringLiteral("\r\n");
        mensagem += QStringLiteral("Índice %1 da forma de pagamento %2 não encontrada no ECF!").arg(p.codigoECF, p.descricao);
    }
    return mensagem.isEmpty();
}

void GerarECF::VenderItem(const Produto& p)
{
    QString aliquota = AliquotaSemTabela(p.ICMS_CSTCSOSN);
    if (aliquota.isEmpty())
        aliquota = p.ICMS_Perc.paraTextoBrasil(2, false);
    // The item goes at the sale's own unit price; what the printer's rounding or truncation of
    // quantity × price still misses of the sale's item total rides on the same item as an amount,
    // so the receipt's subtotal is the sale's and its payments close it.
    const plat::Decimal impresso = FVOZaECF->CalculaTotalItem(p.unitario.arredondado(FVOZaECF->DecimaisPreco()),
                                                             p.quantidade.arredondado(FVOZaECF->DecimaisQtd()), 2);
    const plat::Decimal diferenca = p.total - impresso;
    const QString tipo = diferenca.sinal() > 0 ? QStringLiteral("A") : QStringLiteral("D");
    const plat::Decimal ajuste = diferenca.sinal() < 0 ? -diferenca : diferenca;
    FVOZaECF->VendeItem(p.codigo, p.descricao, aliquota, p.quantidade, p.unitario, ajuste, p.unidade, QStringLiteral("$"), tipo,
                        -1);
}

void GerarECF::PreencherRodape()
{
    TVOZaECFRodape* r = FVOZaECF->InfoRodapeCupom();
    r->CupomMania = emit_uf == QLatin1String("RJ");
    r->MinasLegal = emit_uf == QLatin1String("MG");
    r->ParaibaLegal = emit_uf == QLatin1String("PB");
    r->NotaLegalDF.Imprimir = emit_uf == QLatin1String("DF");
    if (r->NotaLegalDF.Imprimir) {
        r->NotaLegalDF.ProgramaDeCredito = true;
        r->NotaLegalDF.ValorICMS = plat::Decimal();
        r->NotaLegalDF.ValorISS = plat::Decimal();
    }
    r->Imposto.ValorAproximadoFederal = lr_TotalFederal;
    r->Imposto.ValorAproximadoEstadual = lr_TotalEstadual;
    r->Imposto.ValorAproximadoMunicipal = lr_TotalMunicipal;
    r->Imposto.Fonte = QStringLiteral("IBPT/FECOMERCIO (jKv3B0)");
    r->Imposto.ModoCompacto = true;
    r->NF.clear();
}

bool GerarECF::EmitirECF(int& codigoRetorno, QString& Mensagem)
{
    Q_UNUSED(codigoRetorno);
    Mensagem.clear();
    m_cupomFechado = m_cupomCancelado = false;
    try {
        FVOZaECF->TestaPodeAbrirCupom();
        QString falta;
        if (!VerificaAliquotasCadastradas(falta) || !VerificaFormasPagamentoCadastradas(falta)) {
            Mensagem = falta;
            return false;
        }

        if (!dest_CNPJCPF.isEmpty()) {
            const QString endereco =
                logradouro.trimmed().isEmpty()
                    ? QString()
                    : QStringLiteral("%1 %2, %3, %4, %5").arg(logradouro, numero, bairro, municipio, estado).trimmed();
            FVOZaECF->AbreCupom(dest_CNPJCPF, dest_Nome, endereco, false);
        } else {
            FVOZaECF->AbreCupom(QString(), QString(), QString(), false);
        }

        for (const Produto& p : aProdutos)
            VenderItem(p);

        plat::Decimal ajuste;
        if (totalDesconto.sinal() > 0)
            ajuste = -totalDesconto;
        else if (totalAcrescimo.sinal() > 0)
            ajuste = totalAcrescimo;
        FVOZaECF->SubtotalizaCupom(ajuste, Projeto.sInfoDevSistema2);
        PreencherRodape();

        bool houveTEF = false;
        int indiceTEF = 0;
        for (const FormaPagto& p : aPagto) {
            if (!p.usa_tef) {
                FVOZaECF->EfetuaPagamento(p.codigoECF, p.valor, QString(), false, 0);
                continue;
            }
            houveTEF = true;
            if (!FVOZaTef->Inicializado(FVOZaTef->tipo_tef))
                FVOZaTef->Inicializar(FVOZaTef->tipo_tef);
            cds_transacoes_tef.push_back({p.numero_pag, indiceTEF});
            if (!FVOZaTef->CRT(p.valor, p.codigoECF, FVOZaECF->NumCupom(), 0)) {
                FVOZaTef->CancelarTransacoesPendentes();
                throw plat::Erro(QStringLiteral("Operação TEF cancelada!"));
            }
            ++indiceTEF;
        }
        if (!houveTEF) {
            FVOZaECF->FechaCupom(Projeto.sInfoDevSistema1, 0);
        } else if (!m_cupomFechado) {
            // The cards did not finish the receipt: it is not issued, and the cards are undone.
            FVOZaTef->CancelarTransacoesPendentes();
            throw plat::Erro(kErroCupomTEFAberto);
        }
        numero_cupom = FVOZaECF->NumCupom().toInt();
        return true;
    } catch (const std::exception& e) {
        TVOZaECFEstado estadoECF = estDesconhecido;
        try {
            estadoECF = FVOZaECF->Estado();
        } catch (const std::exception&) {
        }
        Mensagem = QStringLiteral("Erro : ") + QString::fromUtf8(e.what()) + QStringLiteral("\r\n") + QStringLiteral("Status do ECF: ") +
                   TextoEstadoECF(estadoECF);
        if (estadoECF == estVenda || estadoECF == estPagamento) {
            try {
                FVOZaECF->CancelaCupom(0);
            } catch (const std::exception&) {
            }
        }
        return false;
    }
}

void GerarECF::GravarCupom(int coo)
{
    plat::Transacao t(&conexao());
    plat::Consulta q(&conexao());
    q.definirSQL(QStringLiteral("update venda set numero_cupom = :coo, tipofiscal = 'ECF', ven_038 = :coo_texto,"
                                " ven_037 = localtimestamp where ven_001 = :venda and emp_001 = :empresa"));
    q.parametro(QStringLiteral("coo"), coo);
    q.parametro(QStringLiteral("coo_texto"), QString::number(coo));
    q.parametro(QStringLiteral("venda"), id_venda);
    q.parametro(QStringLiteral("empresa"), id_empresa);
    q.executar();
    t.confirmar();
}

bool GerarECF::Emitir(int venda, int empresa)
{
    id_venda = venda;
    id_empresa = empresa;
    mensagem.clear();
    aProdutos.clear();
    aPagto.clear();
    cds_transacoes_tef.clear();
    {
        plat::Consulta c(&conexao()), i(&conexao()), p(&conexao());
        CarregarDadosVenda(c, i, p);
        if (c.vazia()) {
            mensagem = QStringLiteral("Venda %1 não encontrada ou sem fechamento para emissão do cupom fiscal.").arg(id_venda);
            return false;
        }
        PrepararVenda(c, i, p);
    }
    int codigoRetorno = 0;
    if (!EmitirECF(codigoRetorno, mensagem))
        return false;
    GravarCupom(numero_cupom);
    return true;
}

bool GerarECF::Cancelar(int, int)
{
    return false;
}
