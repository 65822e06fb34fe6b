// libPackwell.so: the core with its entry points exported. The module object comes up with the
// library (see PackwellApp); nothing else is needed here.
