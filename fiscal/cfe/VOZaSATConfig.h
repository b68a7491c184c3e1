#pragma once
// The SAT component's settings: the identity every CF-e carries (TVOZaSATConfig) and where and under
// which names the CF-e files are saved (TVOZaSATConfigArquivos). Folders live next to the program and
// are written with "/".
#include <VOZaDFeSSL.h>
#include <vovConversao.h>

#include <QDateTime>
#include <QString>
#include <functional>

class TVOZaSATConfig {
public:
    // The SSL of the owning component, which follows XmlSignLib; null when there is none (a missing
    // owner is refused by the file settings, which need this object).
    explicit TVOZaSATConfig(TDFeSSL* ssl = nullptr) : m_ssl(ssl) { Clear(); }

    // Everything back to its default but the code page.
    void Clear();

    double infCFe_versaoDadosEnt = 0.07;
    QString ide_CNPJ;
    int ide_numeroCaixa = 0;
    TvovTipoAmbiente ide_tpAmb = taHomologacao;
    QString emit_CNPJ;
    QString emit_IE;
    QString emit_IM;
    TvovRegTrib emit_cRegTrib = RTSimplesNacional;
    TvovRegTribISSQN emit_cRegTribISSQN = RTISSMicroempresaMunicipal;
    TvovindRatISSQN emit_indRatISSQN = irSim;
    quint16 PaginaDeCodigo = 0;  // 0: the system's ANSI code page (Windows-1252 here)
    QString ArqSchema;

    bool EhUTF8() const { return PaginaDeCodigo == 65001; }
    // False clears only UTF-8: another chosen code page stays.
    void SetEhUTF8(bool valor);

    TSSLXmlSignLib XmlSignLib() const { return m_xmlSignLib; }
    void SetXmlSignLib(TSSLXmlSignLib valor);

private:
    TDFeSSL* m_ssl;
    TSSLXmlSignLib m_xmlSignLib = xsNone;
};

class TVOZaSATConfigArquivos {
public:
    // Called with the folder computed so far, which it may change, the CNPJ as given and the date.
    using TOnCalcPath = std::function<void(QString& APath, const QString& CNPJ, const QDateTime& Data)>;

    // The owner's settings give the emitter's CNPJ to the CNPJ level; null raises EVOZaSATErro.
    explicit TVOZaSATConfigArquivos(const TVOZaSATConfig* config);

    // SepararPorAno and PastaEnvio are kept.
    void Clear();

    bool SalvarCFe = false;
    bool SalvarCFeCanc = false;
    bool SalvarEnvio = false;
    bool SepararPorCNPJ = false;
    bool SepararPorModelo = false;
    QString PrefixoArqCFe = QStringLiteral("AD");
    QString PrefixoArqCFeCanc = QStringLiteral("ADC");
    TOnCalcPath OnCalcPath;

    bool SepararPorAno() const { return m_porAno; }
    void SetSepararPorAno(bool valor) { m_porAno = valor; }
    bool SepararPorMes() const { return m_porMes; }
    // Off also turns the day level off.
    void SetSepararPorMes(bool valor);
    bool SepararPorDia() const { return m_porDia; }
    // On also turns the month level on.
    void SetSepararPorDia(bool valor);

    // Stored trimmed and without trailing "\" or "/"; an empty folder reads (and stays) as the
    // program folder's "Vendas", "Cancelamentos" or "Enviado".
    QString PastaCFeVenda();
    void SetPastaCFeVenda(const QString& valor);
    QString PastaCFeCancelamento();
    void SetPastaCFeCancelamento(const QString& valor);
    QString PastaEnvio();
    void SetPastaEnvio(const QString& valor);

    // The folder of a CF-e file, always ending with "/": APath (else PastaCFeVenda) with the levels
    // chosen above. A null Data stands for now.
    QString CalcPath(const QString& APath, const QString& CNPJ, const QDateTime& Data);

    // File names (without folder) of the saved files. The Ids come from the device's documents: any
    // "/" or "\" in them is dropped so that a name never leaves its folder. A cancellation without
    // Id is named after the digits of its chCanc.
    QString NomeArqCFe(const QString& Id, bool teste = false) const;
    QString NomeArqCFeCanc(const QString& Id, const QString& chCanc) const;
    QString NomeArqEnvio(const QDateTime& agora, int numeroSessao, bool teste = false) const;
    QString NomeArqCFeCancEnvio(const QString& Id, const QString& chCanc) const;

private:
    const TVOZaSATConfig* m_config;
    bool m_porAno = false;
    bool m_porMes = false;
    bool m_porDia = false;
    QString m_pastaVenda;
    QString m_pastaCanc;
    QString m_pastaEnvio;
};
