#pragma once
// The messages between the CF-e request builders and the SAT operations: JSON objects whose keys keep
// the order they were added in (a QJsonObject sorts them, and the response's key order is part of the
// contract), with null, numbers written with "." whatever the computer's regional settings, texts,
// booleans, arrays and nested objects. Numbers are kept as their JSON text, so an exact decimal goes
// in and comes out digit for digit.
#include <Decimal.h>

#include <QString>
#include <memory>
#include <utility>
#include <vector>

class TObjetoJSON;

class TValorJSON {
public:
    enum class Tipo { Nulo, Texto, Numero, Logico, Lista, Objeto };

    // null.
    TValorJSON() = default;
    TValorJSON(const QString& texto) : m_tipo(Tipo::Texto), m_texto(texto) {}
    TValorJSON(const char* texto) : m_tipo(Tipo::Texto), m_texto(QString::fromUtf8(texto)) {}
    TValorJSON(int numero) : m_tipo(Tipo::Numero), m_texto(QString::number(numero)) {}
    TValorJSON(long long numero) : m_tipo(Tipo::Numero), m_texto(QString::number(numero)) {}
    // Its own decimals, with ".".
    TValorJSON(const plat::Decimal& numero) : m_tipo(Tipo::Numero), m_texto(numero.paraTexto()) {}
    TValorJSON(bool) = delete;
    TValorJSON(double) = delete;
    TValorJSON(const std::vector<TValorJSON>& lista);
    TValorJSON(const TObjetoJSON& objeto);

    TValorJSON(const TValorJSON& o);
    TValorJSON& operator=(const TValorJSON& o);
    TValorJSON(TValorJSON&&) noexcept = default;
    TValorJSON& operator=(TValorJSON&&) noexcept = default;
    ~TValorJSON();

    static TValorJSON Nulo() { return {}; }
    static TValorJSON Logico(bool valor);
    // A number from its JSON text ("-12", "2.5", "1e3"); any other text throws plat::Erro.
    static TValorJSON NumeroDeTexto(const QString& texto);

    Tipo tipo() const { return m_tipo; }
    bool ehNulo() const { return m_tipo == Tipo::Nulo; }
    // A text's characters, a number's JSON text, "true" / "false"; empty for null, arrays and objects.
    QString texto() const;
    bool logico() const { return m_tipo == Tipo::Logico && m_texto == QLatin1String("true"); }
    // Empty for anything but an array.
    const std::vector<TValorJSON>& lista() const;
    // Null for anything but an object.
    const TObjetoJSON* objeto() const { return m_objeto.get(); }

    // The value as compact JSON text.
    QString ToJSON() const;

    friend bool operator==(const TValorJSON& a, const TValorJSON& b);

private:
    Tipo m_tipo = Tipo::Nulo;
    QString m_texto;
    std::vector<TValorJSON> m_lista;
    std::unique_ptr<TObjetoJSON> m_objeto;
};

class TObjetoJSON {
public:
    using Par = std::pair<QString, TValorJSON>;

    // Appends the pair; a key already there gets the new value in its own place.
    TObjetoJSON& AddPair(const QString& chave, const TValorJSON& valor);
    bool Contem(const QString& chave) const { return Valor(chave) != nullptr; }
    // The key's value; null when the key is missing.
    const TValorJSON* Valor(const QString& chave) const;
    const std::vector<Par>& Pares() const { return m_pares; }
    qsizetype Count() const { return static_cast<qsizetype>(m_pares.size()); }

    // Compact JSON text, the pairs in their order: {"a":1,"b":null,"c":"x"}. Texts escape the quote,
    // the backslash and control characters; every other character is written as it is.
    QString ToJSON() const;
    // Reads a JSON object, keeping the order of its keys (a repeated key keeps its first place and its
    // last value). Any text that is not one JSON object throws plat::Erro naming the position.
    static TObjetoJSON Parse(const QString& json);

    friend bool operator==(const TObjetoJSON& a, const TObjetoJSON& b) { return a.m_pares == b.m_pares; }

private:
    std::vector<Par> m_pares;
};
