#pragma once
// The printer's programmed tables as the driver keeps them: tax rates, non-taxed totalizers, payment
// methods, managerial reports, non-fiscal vouchers and units, each an owning ordered list of plain
// values, and the consumer identification of the receipt. The printer's indices are texts ("01",
// "F1"), never numbers. Money and rates are exact decimals.
#include <Decimal.h>

#include <QChar>
#include <QDateTime>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

class TVOZaECFAliquota {
public:
    void Assign(const TVOZaECFAliquota& Source) { *this = Source; }
    // Sequencia|Indice|Aliquota|Tipo|Total|
    QString AsString() const;
    void SetAsString(const QString& AValue);

    // Position in its list, kept in 8 bits (the 256th rate is number 0).
    quint8 Sequencia = 0;
    QString Indice;
    plat::Decimal Aliquota;  // percent
    plat::Decimal Total;     // sales of the day at this rate
    // "T" ICMS, "S" ISSQN. The setter upper-cases a..z, takes a blank as "T" and refuses the rest
    // with EVOZaECFErro, keeping the value.
    QChar Tipo() const { return m_tipo; }
    void SetTipo(QChar AValue);

private:
    QChar m_tipo = QLatin1Char('T');
};

class TVOZaECFTotalizadorNaoTributado {
public:
    void Assign(const TVOZaECFTotalizadorNaoTributado& Source) { *this = Source; }
    // Indice|Tipo|Total|
    QString AsString() const;
    void SetAsString(const QString& AValue);

    QString Indice;  // "F1", "I1", "N1", "FS1" …
    plat::Decimal Total;
    // Only "T" and "S", as given; anything else raises EVOZaECFErro and keeps the value.
    QChar Tipo() const { return m_tipo; }
    void SetTipo(QChar AValue);

private:
    QChar m_tipo = QLatin1Char('T');
};

class TVOZaECFFormaPagamento {
public:
    // Every field but TipoDoc, which stays this entry's own.
    void Assign(const TVOZaECFFormaPagamento& Source);
    // Indice|Descricao|PermiteVinculado|Total|Data|TipoDoc|
    QString AsString() const;
    void SetAsString(const QString& AValue);

    QString Indice;
    QString Descricao;
    bool PermiteVinculado = true;  // a linked receipt may follow a payment in it
    plat::Decimal Total;
    QDateTime Data;
    QString TipoDoc;
};

class TVOZaECFRelatorioGerencial {
public:
    void Assign(const TVOZaECFRelatorioGerencial& Source) { *this = Source; }
    // Indice|Descricao|Contador, without a final separator.
    QString AsString() const;
    void SetAsString(const QString& AValue);

    QString Indice;
    QString Descricao;
    int Contador = 0;  // times printed
};

class TVOZaECFComprovanteNaoFiscal {
public:
    void Assign(const TVOZaECFComprovanteNaoFiscal& Source) { *this = Source; }
    // Indice|Descricao|PermiteVinculado|FormaPagamento|Total|Contador|
    QString AsString() const;
    void SetAsString(const QString& AValue);

    QString Indice;
    QString Descricao;
    bool PermiteVinculado = true;
    QString FormaPagamento;  // code of the payment method tied to the voucher
    plat::Decimal Total;
    int Contador = 0;
};

class TVOZaECFUnidadeMedida {
public:
    QString Indice;
    QString Descricao;
};

// An owning ordered list of one value class: freeing the list frees its entries.
template <class T>
class TVOZaECFLista {
public:
    TVOZaECFLista() = default;
    TVOZaECFLista(const TVOZaECFLista&) = delete;
    TVOZaECFLista& operator=(const TVOZaECFLista&) = delete;
    virtual ~TVOZaECFLista() = default;

    int Count() const { return int(m_itens.size()); }
    // Appends and returns the position.
    virtual int Add(std::unique_ptr<T> AObject)
    {
        m_itens.push_back(std::move(AObject));
        return Count() - 1;
    }
    T* New()
    {
        auto novo = std::make_unique<T>();
        T* r = novo.get();
        Add(std::move(novo));
        return r;
    }
    void Insert(int AIndex, std::unique_ptr<T> AObject) { m_itens.insert(m_itens.begin() + AIndex, std::move(AObject)); }
    T* GetObject(int AIndex) const { return m_itens.at(size_t(AIndex)).get(); }
    T* operator[](int AIndex) const { return GetObject(AIndex); }
    // Replaces (and frees) the entry at the position.
    void SetObject(int AIndex, std::unique_ptr<T> AObject) { m_itens.at(size_t(AIndex)) = std::move(AObject); }
    void Clear() { m_itens.clear(); }

    auto begin() const { return m_itens.begin(); }
    auto end() const { return m_itens.end(); }

protected:
    template <class Antes>
    void OrdenarPor(Antes antes)
    {
        std::stable_sort(m_itens.begin(), m_itens.end(),
                         [&](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) { return antes(*a, *b); });
    }

private:
    std::vector<std::unique_ptr<T>> m_itens;
};

class TVOZaECFAliquotas : public TVOZaECFLista<TVOZaECFAliquota> {
public:
    // Numbers the entry with the list's new count, in 8 bits.
    int Add(std::unique_ptr<TVOZaECFAliquota> AObject) override
    {
        AObject->Sequencia = quint8(Count() + 1);
        return TVOZaECFLista::Add(std::move(AObject));
    }
};
// Classes of their own, not aliases, so headers can declare them forward.
class TVOZaECFTotalizadoresNaoTributados : public TVOZaECFLista<TVOZaECFTotalizadorNaoTributado> {};
class TVOZaECFFormasPagamento : public TVOZaECFLista<TVOZaECFFormaPagamento> {
public:
    // By date (day, not time) and then by description, trimmed and without regard to case.
    void Ordenar();
};
class TVOZaECFRelatoriosGerenciais : public TVOZaECFLista<TVOZaECFRelatorioGerencial> {};
class TVOZaECFComprovantesNaoFiscais : public TVOZaECFLista<TVOZaECFComprovanteNaoFiscal> {};
class TVOZaECFUnidadesMedida : public TVOZaECFLista<TVOZaECFUnidadeMedida> {};

// A driver's loading of one of its tables: a table that could not be read is not kept half read but
// left absent, so its next use reads it again; the failure is raised again.
template <class Lista, class Ler>
void CarregaOuDescarta(std::unique_ptr<Lista>& lista, Ler&& ler)
{
    try {
        ler();
    } catch (...) {
        lista.reset();
        throw;
    }
}

// Who the receipt is for.
class TVOZaECFConsumidor {
public:
    QString Documento() const { return m_documento; }  // CPF or CNPJ
    QString Nome() const { return m_nome; }
    QString Endereco() const { return m_endereco; }
    // The identification was sent to the printer; an empty consumer never needs sending.
    bool Enviado() const { return m_enviado || !Atribuido(); }
    void SetEnviado(bool AValue) { m_enviado = AValue; }
    bool Atribuido() const { return !m_documento.isEmpty() || !m_nome.isEmpty() || !m_endereco.isEmpty(); }
    void Zera();
    // Trims the three texts; a document is required and an address needs a name (EVOZaECFErro,
    // nothing stored). The new identification is still to be sent.
    void AtribuiConsumidor(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco);

private:
    QString m_documento, m_nome, m_endereco;
    bool m_enviado = false;
};

// ANSI text with the accented letters as their base letters (the POS printer's table) and every
// other byte outside printable ASCII but BS, LF and CR made a blank: what a printer without a code
// page can print, and what the description searches compare when accents do not count.
QByteArray RemoverAcentosECF(const QByteArray& AAnsi);
// a..z upper-cased, nothing else: how the printers' indices and descriptions compare without case
// (an accented letter keeps its case).
QString MaiusculasECF(QString s);
