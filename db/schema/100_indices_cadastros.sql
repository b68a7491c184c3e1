-- The customer register looks a typed CPF or CNPJ up by its digits alone, whatever punctuation either
-- side was typed with: the look-up compares this expression, and without the index it reads every
-- customer of the company.
create index ix_clientes_documento on clientes (emp_001, (regexp_replace(cli_004, '[^0-9]', '', 'g')));
