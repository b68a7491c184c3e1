-- The registers look a typed postal code up by its digits, however either side was punctuated, and
-- look again before they add a code their user typed: both compare this expression.
create index ix_ceps_digitos on ceps ((regexp_replace(cep_002, '[^0-9]', '', 'g')));
