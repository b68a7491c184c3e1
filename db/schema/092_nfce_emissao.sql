-- The NFC-e a terminal is issuing for a sale: its access key, put on the sale before the document leaves
-- the terminal and cleared when the sale is written back (or the document is known not to exist). A key
-- left here by an error or a stopped program is finished by the company's next issue, and its number is
-- never drawn again meanwhile.
alter table venda add column nfce_chave_pendente varchar(44);

create index ix_venda_nfce_pendente on venda (emp_001) where nfce_chave_pendente is not null;
