from django.test import TestCase
import unittest
