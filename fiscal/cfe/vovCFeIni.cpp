// TCFe::LoadFromIni: the CF-e described as INI sections, read into the document model.
#include "vovCFe.h"

#include <VOZaDFeException.h>
#include <vovAuxiliar.h>
#include <vovRotinasIni.h>

#include <QFileInfo>
#include <QTime>
#include <initializer_list>

namespace vovCFe {

namespace {

// Reads one section's keys where a value may come under several names: the last name listed that is
// present wins.
class TLeitorIni {
public:
    // Only a reference is kept, so the INI object has to outlive this reader.
    explicit TLeitorIni(const TMemIniFile& ini) : m_ini(ini) {}

    const TMemIniFile& ini() const { return m_ini; }

    // The name read among `chaves`, empty when none is present.
    QString Chave(const QString& secao, std::initializer_list<const char*> chaves) const
    {
        // The loop does not stop at the first hit, so a list of names runs from lowest to highest
        // priority: for {"nNF", "nCFe"} with both keys present, "nCFe" is returned. Reordering a
        // list changes which key wins.
        QString achada;
        for (const char* c : chaves)
            if (m_ini.ValueExists(secao, QLatin1String(c)))
                achada = QLatin1String(c);
        return achada;
    }
    bool Existe(const QString& secao, std::initializer_list<const char*> chaves) const
    {
        return !Chave(secao, chaves).isEmpty();
    }

    QString Texto(const QString& secao, std::initializer_list<const char*> chaves, const QString& padrao) const
    {
        const QString c = Chave(secao, chaves);
        // The default serves twice: when none of the names is present, and as ReadString's own
        // fallback.
        return c.isEmpty() ? padrao : m_ini.ReadString(secao, c, padrao);
    }
    int Inteiro(const QString& secao, std::initializer_list<const char*> chaves, int padrao) const
    {
        const QString c = Chave(secao, chaves);
        return c.isEmpty() ? padrao : m_ini.ReadInteger(secao, c, padrao);
    }
    plat::Decimal Numero(const QString& secao, std::initializer_list<const char*> chaves,
                         const plat::Decimal& padrao = plat::Decimal(0)) const
    {
        const QString c = Chave(secao, chaves);
        // The default is also handed to the conversion, for text it cannot read as a number.
        return c.isEmpty() ? padrao : TextoParaNumero(m_ini.ReadString(secao, c, QString()), padrao);
    }
    // A code through its converter: an unknown code gives the converter's first member.
    template <typename E>
    E Codigo(E (*converter)(bool&, const QString&), const QString& secao, std::initializer_list<const char*> chaves,
             const QString& padrao) const
    {
        // The converter's success flag is dropped, so callers cannot tell an unknown code from its
        // first member.
        bool ok = false;
        return converter(ok, Texto(secao, chaves, padrao));
    }
    template <typename E>
    E CodigoOuAtual(E (*converter)(bool&, const QString&), const QString& secao, const char* chave, E atual) const
    {
        // Only an absent key keeps the current value. A key that is present with an unknown code
        // replaces it with whatever the converter returns.
        if (!m_ini.ValueExists(secao, QLatin1String(chave)))
            return atual;
        bool ok = false;
        return converter(ok, m_ini.ReadString(secao, QLatin1String(chave), QString()));
    }

private:
    const TMemIniFile& m_ini;
};

QString Numerada(const char* prefixo, int n)
{
    // Numerada("Produto", 7) gives "Produto007". Three digits are a minimum, not a limit: 1000
    // gives "Produto1000".
    return QLatin1String(prefixo) + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// dd/MM/yyyy (a time after it is ignored); an invalid date when unreadable.
QDate LerData(const QString& texto)
{
    try {
        return TextoParaDataHora(texto).date();
    } catch (const std::exception&) {
        return QDate();
    }
}

// HH:mm:ss (or H:m:s); an invalid time when unreadable.
QTime LerHora(const QString& texto)
{
    const QString t = texto.trimmed();
    // The strict pattern is tried first and the looser ones catch "9:5:3", "14:30" and "9:5".
    // Where the seconds are missing they read as 0.
    for (const char* padrao : {"HH:mm:ss", "H:m:s", "HH:mm", "H:m"}) {
        const QTime h = QTime::fromString(t, QLatin1String(padrao));
        if (h.isValid())
            return h;
    }
    return QTime();
}

void LerIdentificacao(const TLeitorIni& l, TCFe& cfe)
{
    const QString s = QStringLiteral("Identificacao");
    Tide& ide = cfe.ide;
    // The state's letters in section Emitente only supply the default for cUF: UF=SP alone gives
    // 35, while an explicit cUF wins. With neither key, the current code is converted to letters
    // and back.
    const QString uf = l.ini().ReadString(QStringLiteral("Emitente"), QStringLiteral("UF"), CodigoUFToUF(ide.cUF));
    ide.cUF = l.Inteiro(s, {"cUF"}, UFToCodigoUF(uf));
    ide.cNF = l.Inteiro(s, {"cNF", "Codigo"}, ide.cNF);
    ide.modelo = l.Inteiro(s, {"mod", "Modelo"}, ide.modelo);
    ide.nserieSAT = l.Inteiro(s, {"nserieSAT"}, ide.nserieSAT);
    ide.nCFe = l.Inteiro(s, {"nNF", "nCFe"}, ide.nCFe);
    // The key's name is fetched first because the value has to go through LerData. Emissao wins
    // over dEmi, and dEmi over dhEmi. A missing or unreadable date leaves the current one in
    // place.
    const QString chaveData = l.Chave(s, {"dhEmi", "dEmi", "Emissao"});
    if (!chaveData.isEmpty()) {
        const QDate d = LerData(l.ini().ReadString(s, chaveData, QString()));
        if (d.isValid())
            ide.SetdEmi(d);
    }
    // The time is taken from hEmi alone, since LerData keeps just the date part; an unreadable
    // time changes nothing.
    if (l.Existe(s, {"hEmi"})) {
        const QTime h = LerHora(l.ini().ReadString(s, QStringLiteral("hEmi"), QString()));
        if (h.isValid())
            ide.SethEmi(h);
    }
    ide.cDV = l.Inteiro(s, {"cDV"}, ide.cDV);
    ide.tpAmb = l.CodigoOuAtual(StrToTipoAmbiente, s, "tpAmb", ide.tpAmb);
    ide.CNPJ = l.Texto(s, {"CNPJ"}, ide.CNPJ);
    ide.signAC = l.Texto(s, {"signAC"}, ide.signAC);
    ide.assinaturaQRCODE = l.Texto(s, {"assinaturaQRCODE"}, ide.assinaturaQRCODE);
    ide.numeroCaixa = l.Inteiro(s, {"numeroCaixa"}, ide.numeroCaixa);
}

void LerEmitente(const TLeitorIni& l, TCFe& cfe)
{
    const QString s = QStringLiteral("Emitente");
    // Each current value is passed as the default, so an INI that says nothing about the issuer
    // keeps the data set before the call.
    TEmit& e = cfe.Emit;
    e.CNPJ = l.Texto(s, {"CNPJCPF", "CNPJ"}, e.CNPJ);
    e.xNome = l.Texto(s, {"xNome", "Razao"}, e.xNome);
    e.xFant = l.Texto(s, {"xFant", "Fantasia"}, e.xFant);
    e.IE = l.Texto(s, {"IE"}, e.IE);
    e.IM = l.Texto(s, {"IM"}, e.IM);
    e.cRegTrib = l.CodigoOuAtual(StrToRegTrib, s, "cRegTrib", e.cRegTrib);
    e.cRegTribISSQN = l.CodigoOuAtual(StrToRegTribISSQN, s, "cRegTribISSQN", e.cRegTribISSQN);
    e.indRatISSQN = l.CodigoOuAtual(StrToindRatISSQN, s, "indRatISSQN", e.indRatISSQN);
    TenderEmit& end = e.EnderEmit;
    end.xLgr = l.Texto(s, {"xLgr", "Logradouro"}, end.xLgr);
    end.nro = l.Texto(s, {"nro", "Numero"}, end.nro);
    end.xCpl = l.Texto(s, {"xCpl", "Complemento"}, end.xCpl);
    end.xBairro = l.Texto(s, {"xBairro", "Bairro"}, end.xBairro);
    end.xMun = l.Texto(s, {"xMun", "Cidade"}, end.xMun);
    end.CEP = l.Inteiro(s, {"CEP"}, end.CEP);
}

void LerDestinatarioEEntrega(const TLeitorIni& l, TCFe& cfe)
{
    // Here the defaults are empty, unlike the issuer's: an INI without this section erases the
    // previous consumer. Among the document keys CNPJ has the highest priority and CPF the lowest.
    const QString s = QStringLiteral("Destinatario");
    cfe.Dest.CNPJCPF = l.Texto(s, {"CPF", "CNPJCPF", "CNPJ"}, QString());
    cfe.Dest.xNome = l.Texto(s, {"xNome", "NomeRazao"}, QString());

    const QString e = QStringLiteral("Entrega");
    // The street decides whether there is a delivery address. Without it the other keys of the
    // section are not read and cfe.Entrega stays as it was.
    if (l.Texto(e, {"xLgr"}, QString()).isEmpty())
        return;
    TEntrega& ent = cfe.Entrega;
    ent.xLgr = l.Texto(e, {"xLgr"}, QString());
    ent.nro = l.Texto(e, {"nro"}, QString());
    ent.xCpl = l.Texto(e, {"xCpl"}, QString());
    ent.xBairro = l.Texto(e, {"xBairro"}, QString());
    ent.xMun = l.Texto(e, {"xMun"}, QString());
    ent.UF = l.Texto(e, {"UF"}, QString());
}

void LerImpostos(const TLeitorIni& l, int n, TImposto& imp)
{
    // Each tax has a section of its own, numbered like the item: item 2 reads ICMS002, PIS002 and
    // so on. A tax whose marking key is missing is skipped and its fields are left untouched.
    const QString icms = Numerada("ICMS", n);
    // Either code marks the group, and both are then read. With CSOSN alone, CST is still
    // converted, from its default "00".
    if (l.Existe(icms, {"CST", "CSOSN"})) {
        imp.ICMS.orig = l.Codigo(StrToOrigemMercadoria, icms, {"orig", "Origem"}, QStringLiteral("0"));
        imp.ICMS.CST = l.Codigo(StrToCSTIcms, icms, {"CST"}, QStringLiteral("00"));
        imp.ICMS.CSOSN = l.Codigo(StrToCSOSNIcms, icms, {"CSOSN"}, QString());
        imp.ICMS.pICMS = l.Numero(icms, {"pICMS", "Aliquota"});
        imp.ICMS.vICMS = l.Numero(icms, {"vICMS", "Valor"});
    }

    const QString pis = Numerada("PIS", n);
    // CST is required here: a section holding only amounts is ignored.
    if (l.Existe(pis, {"CST"})) {
        imp.PIS.CST = l.Codigo(StrToCstPis, pis, {"CST"}, QStringLiteral("01"));
        imp.PIS.vBC = l.Numero(pis, {"vBC", "ValorBase"});
        imp.PIS.pPIS = l.Numero(pis, {"pPIS", "Aliquota"});
        imp.PIS.qBCProd = l.Numero(pis, {"qBCProd", "Quantidade"});
        imp.PIS.vAliqProd = l.Numero(pis, {"vAliqProd", "ValorAliquota"});
        imp.PIS.vPIS = l.Numero(pis, {"vPIS", "Valor"});
    }

    const QString pisst = Numerada("PISST", n);
    // No CST is read for this group, so any base or quantity key, under either of its names, marks
    // it as present.
    if (l.Existe(pisst, {"ValorBase", "Quantidade", "vBC", "qBCProd"})) {
        imp.PISST.vBc = l.Numero(pisst, {"vBC", "ValorBase"});
        imp.PISST.pPis = l.Numero(pisst, {"pPis", "AliquotaPerc"});
        imp.PISST.qBCProd = l.Numero(pisst, {"qBCProd", "Quantidade"});
        imp.PISST.vAliqProd = l.Numero(pisst, {"vAliqProd", "AliquotaValor"});
        imp.PISST.vPIS = l.Numero(pisst, {"vPIS", "ValorPISST"});
    }

    const QString cofins = Numerada("COFINS", n);
    // Follows the rule of PIS: without CST the whole section is passed over.
    if (l.Existe(cofins, {"CST"})) {
        imp.COFINS.CST = l.Codigo(StrToCstCofins, cofins, {"CST"}, QStringLiteral("01"));
        imp.COFINS.vBC = l.Numero(cofins, {"vBC", "ValorBase"});
        imp.COFINS.pCOFINS = l.Numero(cofins, {"pCOFINS", "Aliquota"});
        imp.COFINS.qBCProd = l.Numero(cofins, {"qBCProd", "Quantidade"});
        imp.COFINS.vAliqProd = l.Numero(cofins, {"vAliqProd", "ValorAliquota"});
        imp.COFINS.vCOFINS = l.Numero(cofins, {"vCOFINS", "Valor"});
    }

    const QString cofinsst = Numerada("COFINSST", n);
    // Marked by a base or a quantity, as PISST is; a section with just a rate or a total does not
    // count.
    if (l.Existe(cofinsst, {"ValorBase", "Quantidade", "vBC", "qBCProd"})) {
        imp.COFINSST.vBC = l.Numero(cofinsst, {"vBC", "ValorBase"});
        imp.COFINSST.pCOFINS = l.Numero(cofinsst, {"pCOFINS", "AliquotaPerc"});
        imp.COFINSST.qBCProd = l.Numero(cofinsst, {"qBCProd", "Quantidade"});
        imp.COFINSST.vAliqProd = l.Numero(cofinsst, {"vAliqProd", "AliquotaValor"});
        imp.COFINSST.vCOFINS = l.Numero(cofinsst, {"vCOFINS", "ValorCOFINSST"});
    }

    const QString issqn = Numerada("ISSQN", n);
    // The section's existence is enough here, even if it holds none of the keys below; amounts
    // then become zero and texts empty.
    if (l.ini().SectionExists(issqn)) {
        TISSQN& iss = imp.ISSQN;
        iss.vDeducISSQN = l.Numero(issqn, {"vDeducISSQN"});
        iss.vBC = l.Numero(issqn, {"vBC", "ValorBase"});
        iss.vAliq = l.Numero(issqn, {"vAliq", "Aliquota"});
        iss.vISSQN = l.Numero(issqn, {"vISSQN", "ValorISSQN"});
        iss.cMunFG = l.Inteiro(issqn, {"cMunFG", "MunicipioFatoGerador"}, 0);
        iss.cListServ = l.Texto(issqn, {"cListServ", "CodigoServico"}, QString());
        iss.cServTribMun = l.Texto(issqn, {"cServTribMun"}, QString());
        iss.cNatOp = l.Inteiro(issqn, {"cNatOp"}, 0);
        iss.indIncFisc = l.Codigo(StrToindIncentivo, issqn, {"indIncFisc"}, QStringLiteral("0"));
    }
}

void LerItens(const TLeitorIni& l, TCFe& cfe)
{
    // Items have to be numbered without gaps, because the first section lacking both cProd and
    // Codigo ends the loop: with Produto001, Produto002 and Produto004, only two items are read.
    for (int n = 1;; ++n) {
        const QString s = Numerada("Produto", n);
        if (!l.Existe(s, {"cProd", "Codigo"}))
            break;
        TDetCollectionItem* item = cfe.Det.Add();
        // The item takes the number of its section, and LerImpostos gets the same number to find
        // the item's taxes.
        item->nItem = n;
        item->infAdProd = l.Texto(s, {"infAdProd"}, QString());
        TProd& p = item->Prod;
        p.cProd = l.Texto(s, {"cProd", "Codigo"}, QString());
        p.cEAN = l.Texto(s, {"cEAN", "EAN"}, QString());
        p.xProd = l.Texto(s, {"xProd", "Descricao"}, QString());
        p.NCM = l.Texto(s, {"NCM"}, QString());
        p.CEST = l.Texto(s, {"CEST"}, QString());
        p.CFOP = l.Texto(s, {"CFOP"}, QString());
        p.uCom = l.Texto(s, {"uCom", "Unidade"}, QString());
        // Only the value 1 marks a fuel; any other number, or no key at all, gives false.
        p.EhCombustivel = l.Inteiro(s, {"Combustivel"}, 0) == 1;
        p.qCom = l.Numero(s, {"qCom", "Quantidade"});
        // The unit price is the one amount here turned into a double; the others stay decimal.
        p.vUnCom = l.Numero(s, {"vUnCom", "ValorUnitario"}).paraDouble();
        p.vProd = l.Numero(s, {"vProd", "ValorTotal"});
        p.indRegra = l.Codigo(StrToindRegra, s, {"indRegra"}, QStringLiteral("A"));
        p.vDesc = l.Numero(s, {"vDesc", "ValorDesconto"});
        p.vOutro = l.Numero(s, {"vOutro"});
        p.vItem = l.Numero(s, {"vItem"});
        p.vRatDesc = l.Numero(s, {"vRatDesc"});
        p.vRatAcr = l.Numero(s, {"vRatAcr"});
        item->Imposto.vItem12741 = l.Numero(s, {"vItem12741", "vTotTrib"});

        for (int m = 1;; ++m) {
            // The item's and the observation's numbers stand side by side, three digits each: the
            // second observation of item 1 is in OBSFISCODET001002.
            const QString obs = QStringLiteral("OBSFISCODET%1%2").arg(n, 3, 10, QLatin1Char('0')).arg(m, 3, 10, QLatin1Char('0'));
            const QString campo = l.Texto(obs, {"xCampoDet"}, QString());
            // An empty name counts as the end of the list, so observations after a gap are not
            // read.
            if (campo.isEmpty())
                break;
            TobsFiscoDetCollectionItem* o = p.obsFiscoDet.Add();
            o->xCampoDet = campo;
            o->xTextoDet = l.Texto(obs, {"xTextoDet"}, QString());
        }
        LerImpostos(l, n, item->Imposto);
    }
}

void LerTotais(const TLeitorIni& l, TCFe& cfe)
{
    const QString s = QStringLiteral("Total");
    TICMSTot& icms = cfe.Total.ICMSTot;
    // No current value is passed as default in this function, so a total missing from the INI
    // becomes zero instead of keeping its earlier value.
    icms.vICMS = l.Numero(s, {"vICMS", "ValorICMS"});
    icms.vProd = l.Numero(s, {"vProd", "ValorProduto"});
    icms.vDesc = l.Numero(s, {"vDesc", "ValorDesconto"});
    icms.vPIS = l.Numero(s, {"vPIS", "ValorPIS"});
    icms.vCOFINS = l.Numero(s, {"vCOFINS", "ValorCOFINS"});
    icms.vPISST = l.Numero(s, {"vPISST", "ValorPISST"});
    icms.vCOFINSST = l.Numero(s, {"vCOFINSST", "ValorCOFINSST"});
    icms.vOutro = l.Numero(s, {"vOutro", "ValorOutrasDespesas"});
    cfe.Total.vCFe = l.Numero(s, {"vCFe", "ValorNota"});
    cfe.Total.vCFeLei12741 = l.Numero(s, {"vCFeLei12741", "vTotTrib"});
    cfe.Pagto.vTroco = l.Numero(s, {"vTroco"});

    // The ISSQN totals and the subtotal's discount or increase have sections of their own; the same
    // value in section Total (under its second name) wins.
    const auto deSecaoOuTotal = [&](const char* secao, const char* chave, const char* chaveTotal) {
        // With ValorISSQN=5 in Total and vISS=4 in ISSQNtot, the result is 5. The tax's own
        // section is consulted only when Total lacks the key, and with neither present the result
        // is zero.
        if (l.Existe(s, {chaveTotal}))
            return l.Numero(s, {chaveTotal});
        return l.Numero(QLatin1String(secao), {chave});
    };
    TISSQNtot& iss = cfe.Total.ISSQNtot;
    iss.vBC = deSecaoOuTotal("ISSQNtot", "vBC", "ValorBaseISS");
    iss.vISS = deSecaoOuTotal("ISSQNtot", "vISS", "ValorISSQN");
    iss.vPIS = deSecaoOuTotal("ISSQNtot", "vPIS", "ValorPISISS");
    iss.vCOFINS = deSecaoOuTotal("ISSQNtot", "vCOFINS", "ValorCONFINSISS");
    iss.vPISST = deSecaoOuTotal("ISSQNtot", "vPISST", "ValorPISISSST");
    iss.vCOFINSST = deSecaoOuTotal("ISSQNtot", "vCOFINSST", "ValorCONFINSISSST");
    // Both names are the same for these two, so one key is looked for first in Total and then in
    // DescAcrEntr.
    cfe.Total.DescAcrEntr.vAcresSubtot = deSecaoOuTotal("DescAcrEntr", "vAcresSubtot", "vAcresSubtot");
    cfe.Total.DescAcrEntr.vDescSubtot = deSecaoOuTotal("DescAcrEntr", "vDescSubtot", "vDescSubtot");
}

void LerPagamentos(const TLeitorIni& l, TCFe& cfe)
{
    for (int n = 1;; ++n) {
        // For each number the section "pag" is tried before "Pagto", so one file may mix the two:
        // pag001 followed by Pagto002 gives two payments. An empty cMP counts as no section, and
        // the first number found under neither name ends the loop.
        QString s = Numerada("pag", n);
        if (l.Texto(s, {"cMP"}, QString()).isEmpty()) {
            s = Numerada("Pagto", n);
            if (l.Texto(s, {"cMP"}, QString()).isEmpty())
                break;
        }
        TMPCollectionItem* mp = cfe.Pagto.Add();
        mp->cMP = l.Codigo(StrToCodigoMP, s, {"cMP"}, QString());
        // When both names are present, vMP wins over vPag.
        mp->vMP = l.Numero(s, {"vPag", "vMP"});
        mp->cAdmC = l.Inteiro(s, {"cAdmC"}, 0);
    }
}

void LerObservacoes(const TLeitorIni& l, TCFe& cfe)
{
    // Complemento wins over infCpl when both are given; with neither, the text is emptied.
    cfe.InfAdic.infCpl = l.Texto(QStringLiteral("DadosAdicionais"), {"infCpl", "Complemento"}, QString());
    // Up to layout 0.07 the observations sit inside infAdic.
    TobsFiscoCollection& lista = cfe.infCFe.versaoDadosEnt > plat::Decimal::deTexto(QStringLiteral("0.07"))
                                     ? cfe.obsFisco
                                     : cfe.InfAdic.obsFisco;
    // The list chosen above depends on infCFe.versaoDadosEnt, so the version has to be known
    // before this function runs. The limit is compared as a decimal, which keeps 0.07 exact: 0.07
    // still goes to InfAdic, 0.08 to cfe.obsFisco.
    for (int n = 1;; ++n) {
        const QString s = Numerada("ObsFisco", n);
        const QString campo = l.Texto(s, {"xCampo", "Campo"}, QString());
        if (campo.isEmpty())
            break;
        TobsFiscoCollectionItem* o = lista.Add();
        o->xCampo = campo;
        o->xTexto = l.Texto(s, {"xTexto", "Texto"}, QString());
    }
}

}  // namespace

// Takes a file name or the INI text itself and lays it over the current model, which is not
// cleared first: items, payments and observations are added to the lists already there. A section
// that fails to read gives false with the model cleared, while an exception raised before the
// sections are read goes to the caller.
bool TCFe::LoadFromIni(const QString& IniArquivoOuString)
{
    // A folder, a pipe or a device is no INI file: reading a pipe would wait for a writer.
    const bool ehTexto = IniArquivoOuString.contains(QLatin1Char('[')) && IniArquivoOuString.contains(QLatin1Char(']')) &&
                         IniArquivoOuString.contains(QLatin1Char('='));
    // Text holding "[", "]" and "=" is never refused here, whatever path it might resemble. A path
    // that does not exist also passes, and is left to CarregarIniDeArquivoOuTexto.
    const QFileInfo info(IniArquivoOuString);
    if (!ehTexto && info.exists() && !info.isFile())
        throw EVOZaDFeException(QStringLiteral("Arquivo: %1 não encontrado.").arg(IniArquivoOuString));

    TMemIniFile ini;
    CarregarIniDeArquivoOuTexto(IniArquivoOuString, ini);
    // Declared after ini, to which it keeps a reference, and used only while ini lives.
    const TLeitorIni l(ini);
    try {
        // The version comes first because LerObservacoes picks its list by it; without the key,
        // the version already in the model is kept.
        infCFe.versaoDadosEnt = l.Numero(QStringLiteral("infCFe"), {"versao"}, infCFe.versaoDadosEnt);
        LerIdentificacao(l, *this);
        LerEmitente(l, *this);
        LerDestinatarioEEntrega(l, *this);
        LerItens(l, *this);
        LerTotais(l, *this);
        LerPagamentos(l, *this);
        LerObservacoes(l, *this);
    } catch (const std::exception&) {
        // A failure midway leaves some fields from the INI and others from before, so the model is
        // cleared rather than returned as a mixture.
        Clear();
        return false;
    }
    return true;
}

}  // namespace vovCFe
