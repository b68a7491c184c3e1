/*
 * Puts the fiscal-printer component behind the settings panel's service interface. One TVOZaECF
 * lives as long as the service object: the constructor gives it the excluded ports and the PAF
 * key, Configurar loads the panel's settings while it is inactive, and the other methods pass
 * their calls through. The reduction reads run the component's own read, then copy its record into
 * the panel's structure, with negative counters and main totals turned into zero.
 */
#include "ServicosECFPrograma.h"

#include "GerarECFPrograma.h"

#include <ChavePAF.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDadosRZ.h>
#include <VOZaECFTabelas.h>
#include <VOZaPAFClass.h>

namespace programa {

namespace {

// A counter or value the reduction did not read (−1) is listed as 0.
int contador(int v)
{
    return v < 0 ? 0 : v;
}
// The same rule for amounts: −1 gives 0, while 12.50 passes unchanged.
plat::Decimal lido(const plat::Decimal& v)
{
    return v < plat::Decimal() ? plat::Decimal() : v;
}

// Flattens the component's record into values the panel can keep: the result holds no pointer into
// the component, so a later read does not alter it. The raw text travels along in Bruto.
TVOZaECFDadosReducaoZ dadosDoComponente(const TVOZaECFDadosRZ& z, const QString& bruto)
{
    TVOZaECFDadosReducaoZ d;
    // An invalid date becomes an empty string, which the panel can tell from a real one. The
    // movement date below follows the same rule but drops the time of day.
    d.DataImpressora = z.DataDaImpressora.isValid() ? z.DataDaImpressora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
    d.NumSerie = QString::fromLatin1(z.NumeroDeSerie);
    d.NumSerieMFD = QString::fromLatin1(z.NumeroDeSerieMFD);
    d.NumECF = QString::fromLatin1(z.NumeroDoECF);
    d.NumLoja = QString::fromLatin1(z.NumeroDaLoja);
    d.NumCOOInicial = QString::fromLatin1(z.NumeroCOOInicial);
    d.DataMovimento = z.DataDoMovimento().isValid() ? z.DataDoMovimento().date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    // The order of this table is the order in which the counters are listed, and its text is the
    // label given with each one.
    const std::pair<const char*, int> contadores[] = {
        {"COO", z.COO}, {"GNF", z.GNF}, {"CRO", z.CRO}, {"CRZ", z.CRZ}, {"CCF", z.CCF},   {"CFD", z.CFD},
        {"CDC", z.CDC}, {"GRG", z.GRG}, {"GNFC", z.GNFC}, {"CFC", z.CFC}, {"NCN", z.NCN}, {"CCDC", z.CCDC}};
    for (const auto& [nome, v] : contadores)
        d.Contadores.append({QString::fromLatin1(nome), contador(v)});
    d.GrandeTotal = lido(z.ValorGrandeTotal);
    d.VendaBruta = lido(z.ValorVendaBruta);
    d.CancelamentoICMS = lido(z.CancelamentoICMS);
    d.CancelamentoISSQN = lido(z.CancelamentoISSQN);
    d.CancelamentoNaoFiscal = lido(z.CancelamentoOPNF);
    d.DescontoICMS = lido(z.DescontoICMS);
    d.DescontoISSQN = lido(z.DescontoISSQN);
    d.AcrescimoICMS = lido(z.AcrescimoICMS);
    d.AcrescimoISSQN = lido(z.AcrescimoISSQN);
    d.VendaLiquida = lido(z.VendaLiquida);
    // Copies one list of rates, keeping the component's order. Rate and total are taken as they
    // come, without the zeroing that lido does.
    const auto aliquotas = [](const std::vector<TVOZaECFAliquota*>& lista) {
        QList<TVOZaECFAliquotaRZ> r;
        for (const TVOZaECFAliquota* a : lista)
            r.append({a->Indice, QString(a->Tipo()), a->Aliquota, a->Total});
        return r;
    };
    d.ICMS = aliquotas(z.ICMS);
    d.ISSQN = aliquotas(z.ISSQN);
    d.SubstituicaoTributariaICMS = lido(z.SubstituicaoTributariaICMS);
    d.IsentoICMS = lido(z.IsentoICMS);
    d.NaoTributadoICMS = lido(z.NaoTributadoICMS);
    d.SubstituicaoTributariaISSQN = lido(z.SubstituicaoTributariaISSQN);
    d.IsentoISSQN = lido(z.IsentoISSQN);
    d.NaoTributadoISSQN = lido(z.NaoTributadoISSQN);
    for (const auto& c : z.TotalizadoresNaoFiscais)
        d.NaoFiscais.append({c->Indice, c->Descricao, c->FormaPagamento, c->Total});
    // Managerial reports carry only an index and a description here; the empty text and zero
    // amount fill the remaining places of the structure.
    for (const auto& g : z.RelatorioGerencial)
        d.RelatoriosGerenciais.append({g->Indice, g->Descricao, QString(), plat::Decimal()});
    for (const auto& p : z.MeiosDePagamento)
        d.MeiosDePagamento.append({p->Indice, p->Descricao, QString(), p->Total});
    d.TotalNaoFiscal = lido(z.TotalOperacaoNaoFiscal);
    d.TotalTroco = lido(z.TotalTroco);
    d.Bruto = bruto;
    return d;
}

class ServicosECF : public IVOZaECFServicos {
public:
    ServicosECF()
    {
        // Done at construction so that the exclusions are already in place when AcharECF searches
        // the ports.
        m_ecf.SetPortasExcluidas(PortasExcluidasECF());
        // The fiscal menu's files are signed with the terminal's PAF key.
        LigarChavePAF(m_ecf);
    }

    void Configurar(const TVOZaECFConfiguracao& c) override
    {
        // An active component is shut down before its port, model and line settings change. It is
        // left inactive: the caller has to call Ativar afterwards.
        if (m_ecf.Ativo())
            m_ecf.Desativar();
        // The model first: its driver brings line settings of its own, which the screen's replace.
        m_ecf.SetPorta(c.Porta);
        m_ecf.SetModelo(TVOZaECFModelo(c.Modelo));
        // Taken after SetModelo, so the line settings below overwrite what the driver brought.
        TVOZaDevice* d = m_ecf.Device();
        d->SetBaud(c.Baud);
        d->SetData(c.DataBits);
        // The panel passes plain integers, so its numbering of parity, stop bits and handshake
        // must match that of the component's enumerations; the casts check nothing.
        d->SetParity(TVOZaSerialParity(c.Paridade));
        d->SetStop(TVOZaSerialStop(c.StopBits));
        d->SetHandShake(TVOZaHandShake(c.HandShake));
        m_ecf.SetReTentar(c.ReTentar);
        m_ecf.SetBloqueiaMouseTeclado(c.BloqueiaMouseTeclado);
        m_ecf.SetExibeMensagem(c.ExibeMensagem);
        m_ecf.SetTimeOut(c.TimeOut);
        m_ecf.SetIntervaloAposComando(c.IntervaloAposComando);
        m_ecf.SetMaxLinhasBuffer(c.MaxLinhasBuffer);
        // Zero means no code page was chosen and leaves the component's current one in force.
        if (c.PaginaDeCodigo != 0)
            m_ecf.SetPaginaDeCodigo(quint16(c.PaginaDeCodigo));
        m_ecf.SetArredondaPorQtd(c.ArredondaPorQtd);
        m_ecf.SetArredondaItemMFD(c.ArredondaItemMFD);
        m_ecf.SetMsgTrabalhando(c.MsgTrabalhando);
        m_ecf.SetMsgAguarde(c.MsgAguarde);
        m_ecf.SetPathDLL(c.PathDLL);
        m_ecf.SetChavesBiblioteca(c.ChaveBematech1, c.ChaveBematech2);
    }
    bool AcharECF(bool AProcurarModelo, bool AProcurarPorta, int ATimeOut) override
    {
        return m_ecf.AcharECF(AProcurarModelo, AProcurarPorta, ATimeOut);
    }
    int Modelo() const override { return int(m_ecf.Modelo()); }
    void Ativar() override { m_ecf.Ativar(); }
    void Desativar() override { m_ecf.Desativar(); }
    bool Ativo() const override { return m_ecf.Ativo(); }
    // Converted by number, so both state enumerations must keep the same values in the same order.
    TEstadoServicosECF Estado() override { return TEstadoServicosECF(int(m_ecf.Estado())); }
    QString ComandoEnviado() const override { return QString::fromLatin1(m_ecf.ComandoEnviado()); }
    QString RespostaComando() const override { return QString::fromLatin1(m_ecf.RespostaComando()); }
    TVOZaECFDadosReducaoZ DadosReducaoZ() override
    {
        // A statement of its own, because the read has to finish before the record is fetched. As
        // two arguments of one call, C++ would not fix which is evaluated first.
        const QString bruto = m_ecf.DadosReducaoZ();
        return dadosDoComponente(*m_ecf.DadosReducaoZClass(), bruto);
    }
    TVOZaECFDadosReducaoZ DadosUltimaReducaoZ() override
    {
        // Uses the same record object as DadosReducaoZ, so the copy is made at once, before
        // another read can replace its contents.
        const QString bruto = m_ecf.DadosUltimaReducaoZ();
        return dadosDoComponente(*m_ecf.DadosReducaoZClass(), bruto);
    }
    void ReducaoZ() override { m_ecf.ReducaoZ(); }
    void PafMF_LX_Impressao() override { m_ecf.PafMF_LX_Impressao(); }
    void PafMF_LMFC_Impressao(const QDate& AInicio, const QDate& AFim) override
    {
        // The component takes date and time, so both ends go as the first moment of their day: a
        // period from 1 to 31 January is passed as 1 January 00:00 and 31 January 00:00.
        m_ecf.PafMF_LMFC_Impressao(AInicio.startOfDay(), AFim.startOfDay());
    }
    void PafMF_LMFC_Espelho(const QString& AArquivo, const QDate& AInicio, const QDate& AFim) override
    {
        // The component expects the file name last, whereas the interface puts it first; the other
        // file readings by period swap their arguments the same way.
        m_ecf.PafMF_LMFC_Espelho(AInicio.startOfDay(), AFim.startOfDay(), AArquivo);
    }
    void PafMF_LMFC_Cotepe1704(const QString& AArquivo, const QDate& AInicio, const QDate& AFim) override
    {
        m_ecf.PafMF_LMFC_Cotepe1704(AInicio.startOfDay(), AFim.startOfDay(), AArquivo);
    }
    void PafMF_LMFS_Impressao(const QDate& AInicio, const QDate& AFim) override
    {
        m_ecf.PafMF_LMFS_Impressao(AInicio.startOfDay(), AFim.startOfDay());
    }
    void PafMF_LMFS_Espelho(const QString& AArquivo, const QDate& AInicio, const QDate& AFim) override
    {
        m_ecf.PafMF_LMFS_Espelho(AInicio.startOfDay(), AFim.startOfDay(), AArquivo);
    }
    void PafMF_ArqMF_Binario(const QString& AArquivo, bool AAssinar) override
    {
        m_ecf.PafMF_ArqMF_Binario(AArquivo, AAssinar);
    }
    void PafMF_RelDAVEmitidos(const QString& ATitulo, int AIndice) override
    {
        // The test panel has no DAVs to list, so the report is asked for with an empty list, which
        // lives until the call returns.
        TVOZaECFDAVs nenhum;
        m_ecf.PafMF_RelDAVEmitidos(&nenhum, ATitulo, AIndice);
    }
    void PafMF_RelMeiosPagamento(const QString& ATitulo, int AIndice) override
    {
        // Likewise an empty list: the report is printed without any payment entries from the
        // panel.
        TVOZaECFFormasPagamento nenhuma;
        m_ecf.PafMF_RelMeiosPagamento(&nenhuma, ATitulo, AIndice);
    }
    void PafMF_RelIdentificacaoPafECF(int AIndice) override
    {
        // Held in a local because the component receives only a bare pointer; the object must
        // outlive the call.
        const auto demonstracao = IdentificacaoPAFDemonstracao();
        m_ecf.PafMF_RelIdentificacaoPafECF(demonstracao.get(), AIndice);
    }
    void PafMF_RelParametrosConfiguracao(const QString& APerfilRequisitos, int AIndice) override
    {
        m_ecf.PafMF_RelParametrosConfiguracao(APerfilRequisitos, AIndice);
    }

private:
    TVOZaECF m_ecf;
};

}  // namespace

std::unique_ptr<IVOZaECFServicos> NovoServicosECF()
{
    return std::make_unique<ServicosECF>();
}

}  // namespace programa
