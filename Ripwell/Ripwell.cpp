// libRipwell: CD import. It has no load hook; its export arrives with the import job.
