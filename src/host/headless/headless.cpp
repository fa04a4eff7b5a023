// TODO(issue 2): the headless host.
